#include "Modules.h"

#include <iostream>

#include "engine/anim/AnimationSystem.h"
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
    eng.AddSubsystem(&engine::InputSystem::Instance());
    eng.AddSubsystem(&engine::PhysicsSystem::Instance());
    engine::Physics::LoadLayerSettings();
    eng.AddSubsystem(&engine::CameraSystem::Instance());
    // Levels bake their navigation mesh from the static colliders of the loaded scenes.
    engine::NavMeshBuilder::SetSceneSourceProvider([](std::vector<engine::NavMeshBuildSource>& out) {
        engine::NavMeshBuildSource source;
        engine::Physics::CollectStaticGeometry(source.vertices, source.indices);
        out.push_back(std::move(source));
    });
    g_render =
        window ? engine::RenderSystem::CreateGl(window->IsGles(), [window] { return window->DrawableSize(); })
               : engine::RenderSystem::CreateHeadless();
    eng.AddSubsystem(g_render.get());
    engine::UiSystem::Install();
    engine::AnimationSystem::Install();
    engine::AudioOptions ao;
    ao.headless = options.headless;
    engine::AudioSystem::Initialize(ao);

    game::AppSetup::Init();
    if (options.level >= 0) game::LevelManager::OverrideStartLevel(options.level);
    // The game starts in its loader scene; the renderer's demo is behind --demo-scene.
    std::string scene = options.demoScene ? "Demo" : (options.scene.empty() ? "Loader" : options.scene);
    if (!engine::SceneLoader::LoadScene(scene)) {
        SS_LOG_WARN("starting with an empty scene");
        engine::SceneLoader::CreateScene("Empty");
    }
    return true;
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
        engine::Engine::Instance().RemoveSubsystem(g_render.get());
        g_render.reset();
    }
    engine::AudioSystem::Shutdown();
    engine::Preferences::Close();
    g_window = nullptr;
}

}  // namespace app
