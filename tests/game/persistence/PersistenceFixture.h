// A fresh preference store in a temporary folder for every test, with the shipped configs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/prefs/Preferences.h"
#include "game/persistence/PersistenceModule.h"
#include "game/persistence/VariableTracker.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

namespace persistence_test {

class PersistenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterCoreTypes();
        game::RegisterPersistenceTypes();
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        folder = std::make_unique<testsupport::TestFolder>("save");
        dir = folder->Path().string();
        ASSERT_TRUE(engine::Preferences::Open(dir));
        game::VariableTracker::Reset();
    }
    void TearDown() override {
        game::VariableTracker::Reset();
        engine::Preferences::Close();
        folder.reset();
    }
    // A restart of the game: the store is closed and opened again, the tracker forgets its run.
    void Restart() {
        engine::Preferences::Close();
        game::VariableTracker::Reset();
        ASSERT_TRUE(engine::Preferences::Open(dir));
    }
    std::unique_ptr<testsupport::TestFolder> folder;
    std::string dir;
};

using testsupport::LogCapture;

}  // namespace persistence_test
