#include "Modules.h"

#include <iostream>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/app/Application.h"
#include "engine/app/Window.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/flow/AppSetup.h"
#include "game/flow/LevelManager.h"
#include "game/persistence/ListSaves.h"

namespace app {

namespace {
engine::Window* g_window = nullptr;
std::unique_ptr<engine::RenderSystem> g_render;

void PumpEvents() {
    if (!g_window) return;
    g_window->PollEvents([](const SDL_Event& e) {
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

void RegisterAllTypes() {
    game::RegisterAllTypes();
}

// Every subsystem's place in the frame, in one table. The modules' own set-up functions run
// after it and find their systems already placed.
void InstallSubsystems(engine::RenderSystem& render) {
    using engine::SubsystemPhase;
    engine::Engine& eng = engine::Engine::Instance();
    eng.Install(engine::InputSystem::Instance(), SubsystemPhase::Input);
    eng.Install(engine::PhysicsSystem::Instance(), SubsystemPhase::Physics);
    eng.Install(engine::CameraSystem::Instance(), SubsystemPhase::Cameras);
    eng.Install(engine::AnimationSystem::Instance(), SubsystemPhase::Animation);
    eng.Install(engine::TweenSystem::Instance(), SubsystemPhase::Tweens);
    eng.Install(engine::UiSystem::Instance(), SubsystemPhase::Ui);
    eng.Install(render, SubsystemPhase::Render);
    engine::UiSystem::Install();
    engine::AnimationSystem::Install();
}

bool StartModules(const AppOptions& options, engine::Window* window) {
    g_window = window;
    engine::Preferences::Open(engine::Application::PersistentDataPath());
    if (options.listSaves) {
        game::PrintSaves(std::cout);
        return true;
    }
    engine::Engine& eng = engine::Engine::Instance();
    eng.SetEventPump(&PumpEvents);
    if (!window) engine::Input::SetScreenSize(540, 960);  // headless runs use the default portrait screen
    engine::Physics::LoadLayerSettings();
    // Levels bake their navigation mesh from the static colliders of the loaded scenes.
    game::LevelManager::UseStaticCollidersForNavigation();
    g_render =
        window ? engine::RenderSystem::CreateGl(window->IsGles(), [window] { return window->DrawableSize(); })
               : engine::RenderSystem::CreateHeadless();
    if (!g_render) {
        SS_LOG_ERROR("the renderer could not be created");
        return false;
    }
    InstallSubsystems(*g_render);
    // Headless runs open no audio device: nothing is heard, and exit need not wait for one.
    engine::AudioOptions ao;
    ao.openDevice = !options.headless;
    engine::AudioSystem::Initialize(ao);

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
    if (!g_render) {
        SS_LOG_ERROR("cannot write {}: no renderer", file);
        return false;
    }
    return g_render->SaveScreenshot(file);
}

void StopModules() {
    if (g_render) {
        engine::Engine::Instance().Uninstall(*g_render);
        g_render.reset();
    }
    engine::AudioSystem::Shutdown();
    engine::Preferences::Close();
    g_window = nullptr;
}

}  // namespace app
