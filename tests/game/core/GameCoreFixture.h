// Fixture of the game core tests: a fresh engine and scene per test, with the test assets of
// tests/game/core/assets as the resource root.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace gamecoretest {

inline std::string TestAssetsDir() {
    return std::string(SS_ASSETS_DIR) + "/../tests/game/core/assets";
}

class GameCoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterCoreTypes();
        engine::EngineOptions o;
        o.seed = 3;
        engine::Engine::Instance().Initialize(o);
        engine::Resources::SetRoots({TestAssetsDir()});
        engine::SceneLoader::CreateScene("Test");
    }
    void TearDown() override { engine::Engine::Instance().Shutdown(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
};

}  // namespace gamecoretest
