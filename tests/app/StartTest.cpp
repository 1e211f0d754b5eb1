// Start-up of the real executable: the first scene, and a run that cannot start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Exec.h"
#include "tests/support/TempRoot.h"

namespace {

using StartRun = sstest::ExecResult;

StartRun Start(const std::string& args) {
    const auto data = sstest::TempRoot() / "ss-app-start";
    std::string cmd =
        std::string(SS_BUILD_DIR) + "/app/suction-strike --headless --data-dir " + data.string() + " " + args;
    return sstest::Exec(cmd);
}

// A scene that is not there is a bad option value: refused before anything starts.
TEST(AppStart, AnUnknownFirstSceneStopsTheRunNamingIt) {
    StartRun r = Start("--frames 1 --scene NoSuchScene");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("NoSuchScene"), std::string::npos) << r.out;
}

TEST(AppStart, DemoSceneFlagWinsOverTheSceneOption) {
    StartRun r = Start("--frames 2 --demo-scene --scene Loader --log-level info");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("scene 'Demo' loaded"), std::string::npos) << r.out;
}

}  // namespace
