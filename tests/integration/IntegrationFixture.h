// Fixture of the integration tests: the whole game wired the way the application starts it (every
// type registered, the engine, input, physics, cameras, a headless renderer, UI, animation, dummy
// audio and a preference store in a temporary folder), with the scenes and prefabs of
// tests/integration/assets in front of the game's own resources.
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
#include "game/flow/LevelManager.h"

namespace integ {

namespace fs = std::filesystem;

// Registers the test folder's own behaviours (IntegrationTypes.cpp) on top of the game's types.
void RegisterAllTypesForTests();

inline fs::path TestAssets() {
    return fs::path(SS_ASSETS_DIR).parent_path() / "tests" / "integration" / "assets";
}

class IntegrationFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = fs::temp_directory_path() /
                  (std::string("ss_integ_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        Start(seed);
    }
    void TearDown() override {
        Stop();
        fs::remove_all(dataDir);
    }

    // The start-up of app/Modules.cpp, headless.
    void Start(uint64_t runSeed) {
        engine::Resources::SetRoots({(TestAssets() / "Resources").string(),
                                     std::string(SS_ASSETS_DIR) + "/Resources",
                                     std::string(SS_BUILD_DIR) + "/assets/Resources"});
        engine::SceneLoader::SetScenesRoot((TestAssets() / "Scenes").string());
        RegisterAllTypesForTests();
        engine::EngineOptions eo;
        eo.headless = true;
        eo.deterministic = true;
        eo.seed = runSeed;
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
        render = engine::RenderSystem::CreateHeadless();
        eng.AddSubsystem(render.get());
        engine::UiSystem::Install();
        engine::AnimationSystem::Install();
        engine::AudioOptions ao;
        ao.headless = true;
        engine::AudioSystem::Initialize(ao);
        engine::EventSystem::Current().Reset();
    }
    // The shut-down of main.cpp, plus what a next run in the same process needs.
    void Stop() {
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
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    uint64_t seed = 1;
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

inline bool IsInside(const engine::Object* o, const engine::SceneObject* root) {
    const engine::SceneObject* go = dynamic_cast<const engine::SceneObject*>(o);
    if (!go)
        if (auto* c = dynamic_cast<const engine::Component*>(o)) go = c->GetSceneObject();
    for (; go; go = go->Parent())
        if (go == root) return true;
    return false;
}

}  // namespace integ
