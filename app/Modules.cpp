#include "Modules.h"

#include <iostream>

#include "engine/app/Application.h"
#include "engine/app/Boot.h"
#include "engine/app/DevOverlay.h"
#include "engine/app/Window.h"
#include "engine/console/ConsoleOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBoot.h"
#include "game/GameTypes.h"
#include "game/core/config/ObjectConfig.h"
#include "game/flow/AppSetup.h"
#include "game/flow/LevelManager.h"
#include "game/persistence/ListSaves.h"

#if defined(SS_COUNT_ALLOCATIONS)
#include "engine/alloc/AllocationCounter.h"
#endif

namespace app {

namespace {
engine::Window* g_window = nullptr;
bool g_booted = false;

void PumpEvents() {
    if (!g_window) return;
    g_window->PollEvents([](const SDL_Event& e) {
        // The developer console, while it has focus, takes the pointer, keys and text alone.
        if (engine::DevOverlay::HandleEvent(e) || engine::ConsoleOverlay::HandleEvent(e)) return;
        engine::Input::HandleEvent(e);
        switch (e.type) {
            case SDL_APP_WILLENTERBACKGROUND:
                engine::ApplicationEvents::NotifyPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine::ApplicationEvents::NotifyPause(false);
                break;
            case SDL_TEXTINPUT:
                engine::EventSystem::Current().SubmitText(e.text.text);
                break;
            default:
                break;
        }
    });
    engine::Vector2Int px = g_window->DrawableSize(), win = g_window->Size();
    engine::Input::SetScreenSize(px.x, px.y);
    if (win.x > 0 && win.y > 0)
        engine::Input::SetWindowScale(static_cast<float>(px.x) / static_cast<float>(win.x),
                                      static_cast<float>(px.y) / static_cast<float>(win.y));
}
}  // namespace

bool StartModules(const AppOptions& options, const engine::EngineOptions& engineOptions,
                  engine::Window* window) {
    g_window = window;
    if (window) engine::ConsoleOverlay::SetWindow(window->Native(), window->IsGles());
    if (options.listSaves) {
        game::RegisterAllTypes();  // the listing reads the save configuration
        engine::Preferences::Open(engine::Application::PersistentDataPath());
        game::PrintSaves(std::cout);
        return true;
    }
    engine::BootOptions bo;
    bo.engine = engineOptions;
    bo.dataDir = engine::Application::PersistentDataPath();
    bo.storeRequired = false;  // a store that cannot be opened falls back to memory (logged)
    bo.window = window;
    bo.eventPump = &PumpEvents;
    bo.liveReload = options.dev;
#if defined(SS_COUNT_ALLOCATIONS)
    if (options.dev) engine::Engine::Instance().SetAllocationCounter(&allocations::Count);
#endif
    if (window && options.dev) engine::DevOverlay::Install();
    // Headless runs open no audio device: nothing is heard, and exit need not wait for one.
    bo.audioDevice = !options.headless;
    g_booted = true;
    if (!game::Boot(std::move(bo))) return false;

    // A configuration that cannot load is a start-up error, not a failure in the middle of play.
    // The validator reports the same problems itself, beside the levels'.
    if (options.validateLevels) return true;
    // A scene of its own (--scene, the demo) may come without the game's configurations.
    const bool gameStart = options.scene.empty() && !options.demoScene;
    if (const std::vector<std::string> problems = game::ObjectConfigBase::Problems(gameStart);
        !problems.empty()) {
        for (const std::string& p : problems) std::cerr << "suction-strike: " << p << "\n";
        return false;
    }
    game::AppSetup::Init();
    if (options.level >= 0) game::LevelManager::OverrideStartLevel(options.level);
    const std::string& scene = StartScene(options);
    if (!engine::SceneLoader::LoadScene(scene)) {
        SS_LOG_ERROR("the start scene '{}' could not be loaded", scene);
        return false;
    }
    return true;
}

const std::string& StartScene(const AppOptions& options) {
    static const std::string demo = kDemoScene, game = kGameStartScene;
    if (options.demoScene) return demo;
    return options.scene.empty() ? game : options.scene;
}

bool SaveScreenshot(const std::string& file) {
    engine::RenderSystem* render = engine::BootedRenderer();
    if (!render) {
        SS_LOG_ERROR("cannot write {}: no renderer", file);
        return false;
    }
    return render->SaveScreenshot(file);
}

void DrawOverlays() {
    if (!g_window) return;
    engine::DevOverlay::Sample();
    engine::ConsoleOverlay::Draw();
}

void StopModules() {
    engine::DevOverlay::Uninstall();
    engine::ConsoleOverlay::Shutdown();
    if (g_booted)
        game::Shutdown();
    else
        engine::Preferences::Close();
    g_booted = false;
    g_window = nullptr;
}

}  // namespace app
