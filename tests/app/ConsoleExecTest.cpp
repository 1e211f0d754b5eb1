// --exec runs developer console commands in a headless run: only in a development run, with their
// output on standard output, and what they change is saved like any change the game makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Exec.h"

namespace {

using RunResult = sstest::ExecResult;

// `streams`: " 2>/dev/null" keeps only standard output, " 2>&1" takes both.
RunResult RunGame(const std::string& args, const char* streams = " 2>/dev/null") {
    return sstest::Exec(std::string(SS_BUILD_DIR) + "/app/suction-strike " + args, streams);
}

class ConsoleExec : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (std::string("ss-exec-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Data() const { return " --data-dir " + dir.string(); }
    std::filesystem::path dir;
};

TEST_F(ConsoleExec, WithoutADevelopmentRunTheConsoleIsOff) {
    RunResult r = RunGame("--headless --frames 1 --exec \"currency.set Coins 500\"" + Data(), " 2>&1");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("--exec: the developer console is off"), std::string::npos) << r.out;
    RunResult saves = RunGame("--list-saves" + Data());
    EXPECT_EQ(saves.out.find("Currency.Coins"), std::string::npos) << saves.out;
}

TEST_F(ConsoleExec, CommandsRunAfterTheFirstSceneAndTheirChangesAreSaved) {
    RunResult r = RunGame(
        "--headless --dev --exec \"currency.set Coins 500; currency.add 25; level.index\" --frames 1" +
        Data());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Coins : 500\nCoins : 525\nLevelIndex = 0\n");
    RunResult saves = RunGame("--list-saves" + Data());
    EXPECT_NE(saves.out.find("Currency.Coins"), std::string::npos) << saves.out;
    EXPECT_NE(saves.out.find("525"), std::string::npos) << saves.out;
    // The commands entered are kept in the data folder for the next run's console.
    EXPECT_TRUE(std::filesystem::exists(dir / "console-history.txt"));
}

TEST_F(ConsoleExec, AFailedCommandIsReportedAndTheRunEndsWithStatusOne) {
    RunResult r = RunGame(
        "--headless --dev --scene Game --exec \"currency.add Gold 5; player.immortal 1; player.immortal\" "
        "--frames 2" +
        Data());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("error: no currency 'Gold'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("player immortal: 1\nplayer immortal: 1\n"), std::string::npos) << r.out;
}

}  // namespace

// The game's quit leaves the teardown the OS does to it, but never the saves: a change made in the
// last frames is in the store after the process has ended, and the store was closed (its write-ahead
// log folded into the file and removed), windowed and headless.
TEST_F(ConsoleExec, AChangeMadeJustBeforeTheQuitIsInTheClosedStoreAfterTheProcessEnds) {
    for (const char* mode : {"--headless", ""}) {
        SCOPED_TRACE(*mode ? mode : "windowed");
        std::filesystem::remove_all(dir);
        RunResult r =
            RunGame(std::string(mode) + " --dev --exec \"currency.set Coins 731\" --frames 2" + Data());
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite"));
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite-wal")) << "the store was not closed";
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite-shm")) << "the store was not closed";
        RunResult saves = RunGame("--list-saves" + Data());
        EXPECT_NE(saves.out.find("731"), std::string::npos) << saves.out;
    }
}
