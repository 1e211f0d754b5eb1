// Fixture of the trajectory, obstacle and state machine tests: a fresh engine with physics and
// the log lines of the run.
#pragma once

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "game/toolkit/ToolkitPhysicsTypes.h"
#include "tests/support/GameFixture.h"

namespace toolkittest {

class Fixture : public testsupport::GameFixture {
  protected:
    Fixture() : GameFixture("toolkit_physics") {}
    void SetUp() override {
        GameFixture::SetUp();
        // Matches the 0.02 that the tests pass to Engine::Tick, so one tick corresponds to one
        // physics step.
        engine::Time::SetFixedDeltaTime(0.02f);
        engine::SceneLoader::CreateScene("ToolkitTest");
        // Keeps the latest 256 messages; older ones drop out and LogCount no longer sees them.
        sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
        engine::Log::Get().sinks().push_back(sink);
    }
    void TearDown() override {
        // The logger's sink list outlives the fixture, so this test's sink is taken out again.
        // Otherwise each test would leave another one attached.
        auto& sinks = engine::Log::Get().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
        GameFixture::TearDown();
    }
    int LogCount(const std::string& text) const {
        int n = 0;
        // Adds 0 or 1 per line, so a line that holds the text twice still counts once.
        for (const std::string& line : sink->last_formatted()) n += line.find(text) != std::string::npos;
        return n;
    }
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
};

}  // namespace toolkittest
