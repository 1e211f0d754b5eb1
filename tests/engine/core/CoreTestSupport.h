// Shared fixture of the engine core tests: a fresh engine and scene per test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace coretest {

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterCoreTypes();
        engine::EngineOptions o;
        o.seed = 7;
        engine::Engine::Instance().Initialize(o);
        engine::SceneLoader::CreateScene("Test");
    }
    void TearDown() override { engine::Engine::Instance().Shutdown(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
};

// Records the order of lifecycle calls of every probe into one shared log.
inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace coretest
