// A fresh preference store in a temporary folder for every test, with the shipped configs.
#pragma once

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/prefs/Preferences.h"
#include "game/persistence/PersistenceModule.h"
#include "game/persistence/VariableTracker.h"
#include "tests/support/TempRoot.h"

namespace persistence_test {

class PersistenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterCoreTypes();
        game::RegisterPersistenceTypes();
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        std::string tmpl = (sstest::TempRoot() / "ss-save-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        ASSERT_TRUE(engine::Preferences::Open(dir));
        game::VariableTracker::Reset();
    }
    void TearDown() override {
        game::VariableTracker::Reset();
        engine::Preferences::Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A restart of the game: the store is closed and opened again, the tracker forgets its run.
    void Restart() {
        engine::Preferences::Close();
        game::VariableTracker::Reset();
        ASSERT_TRUE(engine::Preferences::Open(dir));
    }
    std::string dir;
};

// Collects the engine log's lines while alive.
class LogCapture {
  public:
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        _sink->set_pattern("%l %v");
        engine::Log::Get().sinks().push_back(_sink);
    }
    ~LogCapture() {
        std::erase(engine::Log::Get().sinks(), std::static_pointer_cast<spdlog::sinks::sink>(_sink));
    }
    std::string Text() const {
        std::string all;
        for (auto& l : _sink->last_formatted()) all += l;
        return all;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

}  // namespace persistence_test
