// Fixture of the gameplay tests: the game as the application starts it (every type registered,
// the engine in fixed 60 Hz frames, input, physics, cameras, a headless renderer, UI, animation,
// tweens, dummy audio and a preference store in a temporary folder) over the shipped assets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/GameStateHandler.h"
#include "game/flow/LevelManager.h"

namespace gameplaytest {

namespace fs = std::filesystem;

class GameplayFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = fs::temp_directory_path() /
                  (std::string("ss_gameplay_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        engine::Resources::SetRoots(
            {std::string(SS_ASSETS_DIR) + "/Resources", std::string(SS_BUILD_DIR) + "/assets/Resources"});
        engine::SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
        game::RegisterAllTypes();
        engine::EngineOptions eo;
        eo.headless = true;
        eo.deterministic = true;
        eo.seed = 7;
        engine::Engine& eng = engine::Engine::Instance();
        eng.Initialize(eo);
        ASSERT_TRUE(engine::Preferences::Open(dataDir.string()));
        engine::Input::SetScreenSize(540, 960);
        engine::Screen::SetSize(540, 960);
        engine::Screen::SetSafeArea({0, 0, 540, 960});
        eng.AddSubsystem(&engine::InputSystem::Instance());
        eng.AddSubsystem(&engine::PhysicsSystem::Instance());
        eng.AddSubsystem(&engine::CameraSystem::Instance());
        game::LevelManager::UseStaticCollidersForNavigation();
        render = MakeRenderSystem();
        eng.AddSubsystem(render.get());
        engine::UiSystem::Install();
        engine::AnimationSystem::Install();
        engine::TweenSystem::Install();
        engine::AudioOptions ao;
        ao.headless = true;
        engine::AudioSystem::Initialize(ao);
        engine::EventSystem::Current().Reset();
        engine::SceneLoader::CreateScene("Test");
    }
    void TearDown() override {
        engine::Engine::Instance().Shutdown();
        if (render) {
            engine::Engine::Instance().RemoveSubsystem(render.get());
            render.reset();
        }
        engine::AudioSystem::Shutdown();
        engine::Preferences::Close();
        engine::NavMesh::Clear();
        game::LevelManager::UseStaticCollidersForNavigation(false);
        engine::InputInjector::Clear();
        engine::UiBatch::Current().Clear();
        engine::Time::SetTimeScale(1.0f);
        fs::remove_all(dataDir);
    }

    // Headless by default; the frame tests draw with GL.
    virtual std::unique_ptr<engine::RenderSystem> MakeRenderSystem() {
        return engine::RenderSystem::CreateHeadless();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    double Now() const { return engine::Time::TimeSinceStart(); }

    // A started game: the state handler every gameplay component polls, told that play began.
    game::GameStateHandler* StartedGame() {
        auto* go = engine::SceneObject::Create("Game");
        auto* h = go->AddComponent<game::GameStateHandler>();
        game::EventManager::Invoke(game::GameStatesEM::StartGame);
        return h;
    }

    fs::path dataDir;
    std::unique_ptr<engine::RenderSystem> render;
};

// Depth-first search of a hierarchy for an object with this name.
inline engine::SceneObject* FindIn(engine::SceneObject* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->Name() == name) return root;
    for (engine::Transform* c : root->GetTransform()->Children())
        if (engine::SceneObject* g = FindIn(c->GetSceneObject(), name)) return g;
    return nullptr;
}

}  // namespace gameplaytest
