// Fixture of the combat tests: the engine with physics, navigation, animation and tweens, the
// combat types, and the game's own assets (the enemy prefabs, clips and AIConfig).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "game/audio/AudioTypes.h"
#include "game/combat/CombatPhysicsTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/core/config/CoreGameTypes.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/entities/SuctionEntityEnemy.h"
#include "game/gameplay/path/PathFollowing.h"
#include "game/persistence/PersistenceModule.h"
#include "game/visual/VisualAidTypes.h"

namespace combattest {

inline void RegisterTypes() {
    engine::RegisterCoreTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterRenderTypes();
    engine::RegisterAnimTypes();
    game::RegisterCoreGameTypes();
    game::RegisterPersistenceTypes();
    game::RegisterAudioTypes();
    game::RegisterCombatPhysicsTypes();
    game::RegisterCombatTypes();
    // The enemies' fake shadows.
    game::RegisterVisualAidTypes();
    // The enemy bodies turn through the path followers' looker.
    engine::RegisterType<game::RigidbodyHandle>();
    engine::RegisterType<game::SmoothLookAtTarget>();
    // The suction gun takes enemies through this component of their template.
    engine::RegisterType<game::SuctionEntityEnemy>();
}

class CombatFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterTypes();
        engine::EngineOptions eo;
        eo.headless = true;
        eo.deterministic = true;
        engine::Engine::Instance().Initialize(eo);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("ss_combat_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        ASSERT_TRUE(engine::Preferences::Open(dataDir.string()));
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        engine::SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
        engine::Screen::SetSize(540, 960);
        engine::Screen::SetSafeArea({0, 0, 540, 960});
        engine::Engine::Instance().AddSubsystem(&engine::PhysicsSystem::Instance());
        engine::Physics::LoadLayerSettings();
        game::LevelManager::UseStaticCollidersForNavigation();
        render = MakeRenderSystem();
        engine::Engine::Instance().AddSubsystem(render.get());
        engine::AnimationSystem::Install();
    }
    void TearDown() override {
        engine::Engine::Instance().Shutdown();
        if (render) {
            engine::Engine::Instance().RemoveSubsystem(render.get());
            render.reset();
        }
        engine::NavMesh::Clear();
        game::LevelManager::UseStaticCollidersForNavigation(false);
        engine::Time::SetTimeScale(1.0f);
        engine::Preferences::Close();
        std::filesystem::remove_all(dataDir);
    }
    virtual std::unique_ptr<engine::RenderSystem> MakeRenderSystem() {
        return engine::RenderSystem::CreateHeadless();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    std::unique_ptr<engine::RenderSystem> render;
    std::filesystem::path dataDir;
};

}  // namespace combattest
