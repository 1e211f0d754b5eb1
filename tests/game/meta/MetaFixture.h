// Fixture of the meta-game tests: the game booted over a store and a resource folder of the test's
// own (in front of the shipped assets), a scene, the game's clock fixed and the saved wins under
// the test's control.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/WallClock.h"
#include "engine/prefs/Preferences.h"
#include "game/meta/Prices.h"
#include "game/persistence/VariableTracker.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LogCapture.h"

namespace metatest {

inline double& Wins() {
    static double wins = 0;
    return wins;
}

class MetaTest : public testsupport::GameFixture {
  protected:
    MetaTest() : GameFixture("meta") {}
    void SetUp() override {
        GameFixture::SetUp();
        AfterBoot();
    }
    void TearDown() override {
        game::VariableTracker::Reset();
        engine::WallClock::ResetForTests();
        GameFixture::TearDown();
    }
    // A restart of the game: shut down and booted again over the same store; every asset is
    // loaded anew and the tracker forgets its run.
    void Restart() {
        ShutdownGame();
        BootGame();
        AfterBoot();
    }
    // Writes Resources/<path>.json of the test's own folder.
    void Write(const std::string& path, const std::string& json) { OverrideResource(path, json); }
    template <class T>
    T* Load(const std::string& path) {
        return engine::Resources::Load<T>(path);
    }
    std::string DataDir() const { return dataDir.string(); }

  private:
    void AfterBoot() {
        game::VariableTracker::Reset();
        engine::WallClock::UseFixedTime(engine::WallClock::TicksOf(2026, 3, 2, 9, 0, 0));
        game::GameProgressionPrice::WinsCount = [] { return Wins(); };
        engine::SceneLoader::CreateScene("Meta");
    }
};

using testsupport::LogCapture;

// A currency asset of the scratch folder (Currencies/<name>).
inline std::string CurrencyJson(const char* type, int start, const char* extra = "") {
    return std::string("{\"$type\": \"") + type + "\", \"StartCount\": " + std::to_string(start) + extra +
           "}";
}

}  // namespace metatest
