#include "Modules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "RunRecording.h"
#include "engine/app/Application.h"
#include "engine/app/Boot.h"
#include "engine/app/DevOverlay.h"
#include "engine/app/Window.h"
#include "engine/console/ConsoleOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/UiBatch.h"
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
// The screen the recording knows the game at (a change is recorded once).
engine::Vector2Int g_recordedPixels{0, 0};
engine::Vector2 g_recordedScale{0, 0};

void SetScreen(engine::Vector2Int px, engine::Vector2 scale) {
    engine::Input::SetScreenSize(px.x, px.y);
    engine::Input::SetWindowScale(scale.x, scale.y);
}

// A replay's recorded screen change: the window takes the size (the renderer follows its drawable
// size), a headless run is told it.
void ApplyRecordedScreen(const Replay::ScreenChange& c) {
    SetScreen(c.pixels, c.windowScale);
    if (g_window) {
        ResizeWindowTo(*g_window, c.pixels, c.windowScale);
    } else {
        engine::Screen::SetSize(c.pixels.x, c.pixels.y);
        engine::Screen::SetSafeArea({0, 0, static_cast<float>(c.pixels.x), static_cast<float>(c.pixels.y)});
    }
}

// Every input event the game receives, from the platform or injected (the bot, a replay), comes
// through here: a recording sees them all, and an injected event lands where a real one does.
void ReceiveEvent(const SDL_Event& e) {
    if (e.type == SDL_USEREVENT && e.user.code == Replay::kScreenEventCode) {
        if (Replay* r = Replay::Active())
            ApplyRecordedScreen(
                r->ScreenChangeAt(static_cast<size_t>(reinterpret_cast<intptr_t>(e.user.data1))));
        return;
    }
    RunRecorder::Event(e);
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
}

void PumpEvents() {
    if (!g_window) return;
    // A replay plays the recorded input alone; the window still closes.
    const bool replaying = Replay::Active() != nullptr;
    g_window->PollEvents([replaying](const SDL_Event& e) {
        if (replaying) return;
        // The developer console, while it has focus, takes the pointer, keys and text alone.
        if (engine::DevOverlay::HandleEvent(e) || engine::ConsoleOverlay::HandleEvent(e)) return;
        ReceiveEvent(e);
    });
    if (replaying) return;
    engine::Vector2Int px = g_window->DrawableSize(), win = g_window->Size();
    engine::Vector2 scale{1, 1};
    if (win.x > 0 && win.y > 0)
        scale = {static_cast<float>(px.x) / static_cast<float>(win.x),
                 static_cast<float>(px.y) / static_cast<float>(win.y)};
    SetScreen(px, scale);
    if (RunRecorder::Active() && (px != g_recordedPixels || scale != g_recordedScale)) {
        RunRecorder::Screen(px, scale);
        g_recordedPixels = px;
        g_recordedScale = scale;
    }
}
}  // namespace

void ResizeWindowTo(engine::Window& window, engine::Vector2Int pixels, engine::Vector2 windowScale) {
    SDL_Window* w = window.Native();
    SDL_SetWindowSize(
        w, std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels.x) / windowScale.x))),
        std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels.y) / windowScale.y))));
    // This display may have another density: ask again in its own window units.
    engine::Vector2Int px = window.DrawableSize(), units = window.Size();
    if (px != pixels && px.x > 0 && px.y > 0)
        SDL_SetWindowSize(w, std::max(1, pixels.x * units.x / px.x), std::max(1, pixels.y * units.y / px.y));
    if (window.DrawableSize() != pixels)
        SS_LOG_WARN(
            "replay: the window cannot take the recorded size {} x {} (it is {} x {}); the replay may differ",
            pixels.x, pixels.y, window.DrawableSize().x, window.DrawableSize().y);
}

void NoteRecordedScreen(engine::Vector2Int pixels, engine::Vector2 windowScale) {
    g_recordedPixels = pixels;
    g_recordedScale = windowScale;
}

bool StartModules(const AppOptions& options, const engine::EngineOptions& engineOptions,
                  engine::Window* window, engine::Vector2Int headlessScreen) {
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
    bo.screen = headlessScreen;
    engine::InputInjector::SetReceiver(&ReceiveEvent);
    // Headless runs open no audio device: nothing is heard, and exit need not wait for one.
    bo.audioDevice = !options.headless;
    bo.drawLists = !options.headless;  // no frame of a headless run is ever drawn
    g_booted = true;
    // The asset check refuses a broken image where it is loaded, as it does any other broken file.
    if (options.validateLevels) engine::Texture::SetDecodeAtLoad(true);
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

bool FastExitAllowed() {
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
    return false;
#else
    return std::getenv("SS_FULL_EXIT") == nullptr;
#endif
#else
    return std::getenv("SS_FULL_EXIT") == nullptr;
#endif
}

void FastExit(int code, const std::string& tempDir) {
    // What the game does when told it quits (the bot's result line) still happens.
    engine::ApplicationEvents::NotifyQuit();
    engine::Preferences::Close();
    if (!tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }
    engine::Log::Get().flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

void StopModules() {
    engine::DevOverlay::Uninstall();
    engine::InputInjector::SetReceiver(nullptr);
    engine::ConsoleOverlay::Shutdown();
    if (g_booted)
        game::Shutdown();
    else
        engine::Preferences::Close();
    g_booted = false;
    g_window = nullptr;
}

}  // namespace app
