// The daily reward across separate runs of the game on one data folder: the bot collects day 1 on
// a fresh install and wins, a second run the same day pays no daily reward, and a run a day and
// more later (moved with --clock-offset) pays day 2. Quests are handed out on the first run and
// whatever they pay (collected by the bot, or paid when their section refreshes) is added.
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

// What the quests of a run paid, from its log lines "quest 'Name' pays N Coins (...)".
int QuestCoins(const std::string& out, int* count = nullptr) {
    int sum = 0, n = 0;
    const std::regex line("quest '[A-Za-z0-9]+' pays ([0-9]+) Coins");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        sum += std::stoi((*it)[1].str());
        ++n;
    }
    if (count) *count = n;
    return sum;
}

struct RunResult {
    int kills = -1;
    int quests = -1;  // coins paid by quests
    int held = -1;    // quests held at the end
    int coins = -1;
    int days = -1;
    bool won = false;
    std::string out;
};

RunResult Play(const std::string& dir, const std::string& extra = "") {
    RunResult r;
    r.out = Run("--headless --bot --log-level info --level 1 --data-dir " + dir + " " + extra);
    r.quests = QuestCoins(r.out);
    r.won = r.out.find(": win,") != std::string::npos;
    r.kills = Number(r.out, "kills ([0-9]+)");
    const std::string saves = Run("--list-saves --data-dir " + dir);
    r.coins = Number(saves, "\nCurrency\\.Coins \\(int\\) = ([0-9]+)");
    r.days = Number(saves, "Meta\\.Daily\\.LEarnCount \\(int\\) = ([0-9]+)");
    r.held = Number(saves, "Quests\\.Count \\(int\\) = ([0-9]+)");
    return r;
}

TEST(DailyRewardRuns, AFreshInstallCollectsDayOneTheSameDayPaysNothingAndADayLaterPaysDayTwo) {
    const std::filesystem::path dir = sstest::TempRoot() / "daily-runs";
    std::filesystem::remove_all(dir);
    const RunResult first = Play(dir.string());
    ASSERT_TRUE(first.won) << first.out;
    EXPECT_EQ(first.days, 1);
    EXPECT_EQ(first.held, 5) << "the bot opened the quests popup: 3 daily and 2 weekly quests";
    EXPECT_EQ(first.coins, first.kills * 10 + 50 + first.quests) << "kills x 10 + day 1 + quests";

    const RunResult second = Play(dir.string());
    ASSERT_TRUE(second.won) << second.out;
    EXPECT_EQ(second.days, 1);
    EXPECT_EQ(second.coins, first.coins + second.kills * 10 + second.quests)
        << "no daily reward twice in a day";

    const RunResult third = Play(dir.string(), "--dev --clock-offset 90000");
    ASSERT_TRUE(third.won) << third.out;
    EXPECT_EQ(third.days, 2);
    EXPECT_EQ(third.coins, second.coins + third.kills * 10 + 75 + third.quests) << "day 2 pays 75";
    std::filesystem::remove_all(dir);
}

}  // namespace
