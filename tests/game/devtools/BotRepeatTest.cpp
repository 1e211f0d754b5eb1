// The bot's runs are repeatable: the game built by this tree, played twice by the bot on the first
// level with one seed, prints the same result line (apart from the wall time and the speed) and
// the same state hash, and the bot wins; the line's speed is its game time over its wall time. A
// level is played the same whatever the menus showed before play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/Exec.h"
#include "tests/support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

struct BotRun {
    std::string line, hash, playHash;
    int exitCode = -1;
};

BotRun PlayOnce(const fs::path& dataDir, int level = 0, const std::string& seed = "7",
                const std::string& extra = "") {
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(SS_BUILD_DIR) +
                            "/app/suction-strike' --headless --bot --level " + std::to_string(level) +
                            " --seed " + seed + " --state-hash --log-level off " + extra + " --data-dir '" +
                            dataDir.string() + "'";
    const sstest::ExecResult run = sstest::Exec(cmd, " 2>/dev/null");
    BotRun r;
    r.exitCode = run.status;
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);) {
        while (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.rfind("state-hash: ", 0) == 0) r.hash = l;
        if (l.rfind("play-hash: ", 0) == 0) r.playHash = l;
        if (!l.empty()) r.line = l;  // the last line is the bot's
    }
    return r;
}

std::string NoWall(const std::string& l) {
    return l.substr(0, l.rfind(", wall "));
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
        R"(level 0: (win|loss|timeout), kills \d+, shots \d+, game ([0-9.]+) s, wall ([0-9.]+) s, )"
        R"(speed ([0-9.]+) x real time)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(a.line, m, shape)) << a.line;
    // The speed is game over wall time of the same span (as printed, within their rounding).
    const double game = std::stod(m[2]), wall = std::stod(m[3]), speed = std::stod(m[4]);
    ASSERT_GT(wall, 0.0) << a.line;
    const double low = (game - 0.05) / (wall + 0.005), high = (game + 0.05) / std::max(wall - 0.005, 1e-3);
    EXPECT_GE(speed, std::floor(low)) << a.line;
    EXPECT_LE(speed, std::ceil(high)) << a.line;
    EXPECT_EQ(NoWall(a.line), NoWall(b.line));
    EXPECT_FALSE(a.hash.empty());
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.line.rfind("level 0: win,", 0), 0u) << a.line;
}

// The consent popup of a first launch, the daily reward popup over the start popup, or neither: the
// level (Beach-2, once lost on every launch after the first) is played from the same state, so
// the runs end alike.
TEST(BotRepeat, ALevelIsPlayedTheSameWhateverTheMenusShowedBefore) {
    ASSERT_TRUE(fs::exists(fs::path(SS_BUILD_DIR) / "app" / "suction-strike")) << "build the game first";
    const fs::path dir = sstest::TempRoot() / "ss_bot_menus";
    fs::remove_all(dir);
    const BotRun fresh = PlayOnce(dir, 9, "1");  // the terms and the daily reward are shown
    const BotRun later = PlayOnce(dir, 9, "1");  // neither: accepted and collected
    // A day later: the terms accepted, the next daily reward waiting over the start popup.
    const BotRun nextDay = PlayOnce(dir, 9, "1", "--dev --clock-offset 90000");
    fs::remove_all(dir);
    for (const BotRun* r : {&fresh, &later, &nextDay}) {
        EXPECT_EQ(r->exitCode, 0);
        EXPECT_EQ(r->line.rfind("level 9: win,", 0), 0u) << r->line;
        EXPECT_FALSE(r->playHash.empty());
    }
    EXPECT_EQ(later.playHash, fresh.playHash);
    EXPECT_EQ(nextDay.playHash, fresh.playHash);
    EXPECT_EQ(NoWall(later.line), NoWall(fresh.line));
    EXPECT_EQ(NoWall(nextDay.line), NoWall(fresh.line));
}

}  // namespace
