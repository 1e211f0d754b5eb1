// The bot's runs are repeatable: the game built by this tree, played twice by the bot on the first
// level with one seed, prints the same result line (apart from the wall time) and the same state
// hash, and the bot wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/Exec.h"
#include "tests/support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

struct BotRun {
    std::string line, hash;
    int exitCode = -1;
};

BotRun PlayOnce(const fs::path& dataDir) {
    const std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(SS_BUILD_DIR) +
        "/app/suction-strike' --headless --bot --level 0 --seed 7 --state-hash --log-level off "
        "--data-dir '" +
        dataDir.string() + "'";
    const sstest::ExecResult run = sstest::Exec(cmd, " 2>/dev/null");
    BotRun r;
    r.exitCode = run.status;
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);) {
        while (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.rfind("state-hash: ", 0) == 0) r.hash = l;
        if (!l.empty()) r.line = l;  // the last line is the bot's
    }
    return r;
}

TEST(BotRepeat, SameSeedSameLineAndStateHash) {
    ASSERT_TRUE(fs::exists(fs::path(SS_BUILD_DIR) / "app" / "suction-strike")) << "build the game first";
    const fs::path base = sstest::TempRoot() / "ss_bot_repeat";
    fs::remove_all(base);
    const BotRun a = PlayOnce(base / "a");
    const BotRun b = PlayOnce(base / "b");
    fs::remove_all(base);
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    const std::regex shape(
        R"(level 0: (win|loss|timeout), kills \d+, shots \d+, game [0-9.]+ s, wall [0-9.]+ s)");
    ASSERT_TRUE(std::regex_match(a.line, shape)) << a.line;
    const auto noWall = [](const std::string& l) { return l.substr(0, l.rfind(", wall ")); };
    EXPECT_EQ(noWall(a.line), noWall(b.line));
    EXPECT_FALSE(a.hash.empty());
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.line.rfind("level 0: win,", 0), 0u) << a.line;
}

}  // namespace
