// The daily reward across separate runs of the game on one data folder: the bot collects day 1 on
// a fresh install and wins, a second run the same day pays no daily reward, and a run a day and
// more later (moved with --clock-offset) pays day 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/Exec.h"
#include "tests/support/TempRoot.h"

namespace {

std::string Run(const std::string& args) {
    return sstest::Exec(std::string(SS_BUILD_DIR) + "/app/suction-strike " + args).out;
}

int Number(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return -1;
    return std::stoi(m[1].str());
}

struct RunResult {
    int kills = -1;
    int coins = -1;
    int days = -1;
    bool won = false;
    std::string out;
};

RunResult Play(const std::string& dir, const std::string& extra = "") {
    RunResult r;
    r.out = Run("--headless --bot --level 1 --data-dir " + dir + " " + extra);
    r.won = r.out.find(": win,") != std::string::npos;
    r.kills = Number(r.out, "kills ([0-9]+)");
    const std::string saves = Run("--list-saves --data-dir " + dir);
    r.coins = Number(saves, "\nCurrency\\.Coins \\(int\\) = ([0-9]+)");
    r.days = Number(saves, "Meta\\.Daily\\.LEarnCount \\(int\\) = ([0-9]+)");
    return r;
}

TEST(DailyRewardRuns, AFreshInstallCollectsDayOneTheSameDayPaysNothingAndADayLaterPaysDayTwo) {
    const std::filesystem::path dir = sstest::TempRoot() / "daily-runs";
    std::filesystem::remove_all(dir);
    const RunResult first = Play(dir.string());
    ASSERT_TRUE(first.won) << first.out;
    EXPECT_EQ(first.days, 1);
    EXPECT_EQ(first.coins, first.kills * 10 + 50) << "kills x 10 + day 1";

    const RunResult second = Play(dir.string());
    ASSERT_TRUE(second.won) << second.out;
    EXPECT_EQ(second.days, 1);
    EXPECT_EQ(second.coins, first.coins + second.kills * 10) << "no daily reward twice in a day";

    const RunResult third = Play(dir.string(), "--dev --clock-offset 90000");
    ASSERT_TRUE(third.won) << third.out;
    EXPECT_EQ(third.days, 2);
    EXPECT_EQ(third.coins, second.coins + third.kills * 10 + 75) << "day 2 pays 75";
    std::filesystem::remove_all(dir);
}

}  // namespace
