// Recording and replay through the real executable: a recorded run plays back to the same state
// hash headless and in a window, a development run records itself, a replay that diverges names
// where, and files or options that cannot replay are refused before frame 0.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "tests/support/Exec.h"
#include "tests/support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

using GameRun = sstest::ExecResult;

// Windowed runs draw real GL frames on SDL's offscreen driver.
GameRun Game(const std::string& args) {
    return sstest::Exec("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(SS_BUILD_DIR) +
                        "/app/suction-strike' " + args);
}

std::string HashOf(const std::string& out) {
    const auto at = out.find("state-hash: ");
    return at == std::string::npos ? std::string() : out.substr(at + 12, 16);
}

fs::path Scratch(const char* name) {
    const fs::path d = sstest::TempRoot() / (std::string("ss-replay-") + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

void Write(const fs::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (const std::string& l : lines) out << l << '\n';
}

size_t Count(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

// A bot run of the first level, recorded, then replayed without the bot: its pointer input alone
// gives the same state at every checkpoint and at the end.
TEST(Replay, ARecordedBotRunReplaysToTheSameStateHashHeadless) {
    const fs::path d = Scratch("headless");
    const std::string file = (d / "bot.jsonl").string();
    const GameRun rec =
        Game("--headless --bot --level 0 --seed 3 --state-hash --log-level warn --record " + file);
    ASSERT_EQ(rec.status, 0) << rec.out;
    ASSERT_NE(rec.out.find("level 0: win"), std::string::npos) << rec.out;
    const std::vector<std::string> lines = Lines(file);
    ASSERT_GT(lines.size(), 100u);
    EXPECT_NE(lines.front().find("\"type\":\"header\""), std::string::npos);
    EXPECT_NE(lines.front().find("\"level\":0"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("\"seed\":3"), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("\"stateHash\":\"" + HashOf(rec.out) + "\""), std::string::npos)
        << lines.back();
    EXPECT_GT(Count(lines, "\"finger_down\""), 5u) << "the bot's taps are recorded";
    EXPECT_GT(Count(lines, "\"finger_move\""), 5u) << "and its drags";
    EXPECT_GT(Count(lines, "\"type\":\"check\""), 10u);

    const GameRun play = Game("--headless --replay " + file + " --state-hash --log-level warn");
    EXPECT_EQ(play.status, 0) << play.out;
    EXPECT_EQ(HashOf(play.out), HashOf(rec.out)) << play.out;
    EXPECT_NE(play.out.find("matches the recording"), std::string::npos) << play.out;
    EXPECT_EQ(play.out.find("level 0:"), std::string::npos) << "no bot plays a replay\n" << play.out;

    // Without the bot's drags in the second half the game goes elsewhere; the checkpoints say from
    // which frame on (they come every 60 frames).
    std::vector<std::string> cut;
    int64_t firstDropped = -1;
    for (const std::string& l : lines) {
        const bool late = l.rfind("{\"f\":", 0) == 0 && std::stoll(l.substr(5)) >= 600;
        if (late && l.find("\"finger_") != std::string::npos) {
            if (firstDropped < 0) firstDropped = std::stoll(l.substr(5));
            continue;
        }
        cut.push_back(l);
    }
    ASSERT_GE(firstDropped, 600);
    Write(d / "diverged.jsonl", cut);
    const GameRun off = Game("--headless --replay " + (d / "diverged.jsonl").string() + " --log-level warn");
    EXPECT_EQ(off.status, 1) << off.out;
    EXPECT_NE(off.out.find("replay diverged"), std::string::npos) << off.out;
    const auto at = off.out.find("the first checkpoint that differs is after frame ");
    ASSERT_NE(at, std::string::npos) << off.out;
    const int64_t frame = std::stoll(off.out.substr(at + 49));
    EXPECT_GE(frame, firstDropped) << off.out;
    EXPECT_LT(frame, firstDropped + 60) << off.out;
    fs::remove_all(d);
}

// A windowed run takes its frame times from the wall clock; the recording keeps them, so the replay
// in a window (and headless) reaches the same state.
TEST(Replay, ARecordedWindowedBotRunReplaysToTheSameStateHashInTheWindowAndHeadless) {
    const fs::path d = Scratch("windowed");
    const std::string file = (d / "window.jsonl").string();
    const GameRun rec = Game("--bot --level 0 --frames 420 --state-hash --log-level warn --record " + file);
    ASSERT_EQ(rec.status, 0) << rec.out;
    const std::vector<std::string> lines = Lines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("\"headless\":false"), std::string::npos) << lines.front();
    EXPECT_GT(Count(lines, "\"finger_"), 2u);

    const GameRun window = Game("--replay " + file + " --state-hash --log-level warn");
    EXPECT_EQ(window.status, 0) << window.out;
    EXPECT_EQ(HashOf(window.out), HashOf(rec.out)) << window.out;
    const GameRun headless = Game("--headless --replay " + file + " --state-hash --log-level warn");
    EXPECT_EQ(headless.status, 0) << headless.out;
    EXPECT_EQ(HashOf(headless.out), HashOf(rec.out)) << headless.out;
    fs::remove_all(d);
}

// A development run keeps its last run in the data folder by itself, with the saves it started
// from and the console commands it ran; the replay starts from those saves in a folder of its own.
TEST(Replay, ADevelopmentRunRecordsItselfWithItsSavesAndCommands) {
    const fs::path d = Scratch("dev");
    const std::string data = (d / "data").string();
    ASSERT_EQ(Game("--headless --bot --level 1 --log-level warn --data-dir " + data).status, 0);
    // Values JSON cannot hold as they are: a float that is not a short decimal, bytes that are not
    // UTF-8, a float that is not a number.
    const float third = 1.0f / 3.0f;
    const std::string bytes = std::string("a\xff\xfe\0z", 5);
    {
        auto store = engine::PreferenceStore::Open(data);
        ASSERT_TRUE(store->SetFloat("Test.Third", third));
        ASSERT_TRUE(store->SetFloat("Test.NaN", std::numeric_limits<float>::quiet_NaN()));
        ASSERT_TRUE(store->SetString("Test.Bytes", bytes));
    }
    const GameRun dev = Game(
        "--headless --dev --frames 150 --state-hash --log-level warn --exec 'currency.add 40' "
        "--data-dir " +
        data);
    ASSERT_EQ(dev.status, 0) << dev.out;
    const fs::path last = fs::path(data) / "last-run.jsonl";
    ASSERT_TRUE(fs::exists(last));
    const std::vector<std::string> lines = Lines(last);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("\"dev\":true"), std::string::npos);
    EXPECT_NE(lines.front().find("\"kind\":\"int\""), std::string::npos) << "the saves at the start\n"
                                                                         << lines.front();
    EXPECT_EQ(Count(lines, "\"type\":\"console\",\"text\":\"currency.add 40\"") +
                  Count(lines, "\"text\":\"currency.add 40\",\"type\":\"console\""),
              1u);

    // Into an empty folder: afterwards it holds the saves the replayed run made.
    const std::string into = (d / "replayed").string();
    const GameRun play =
        Game("--headless --replay " + last.string() + " --state-hash --log-level warn --data-dir " + into);
    EXPECT_EQ(play.status, 0) << play.out;
    EXPECT_EQ(HashOf(play.out), HashOf(dev.out)) << play.out;
    const GameRun coins = Game("--list-saves --data-dir " + into);
    const GameRun original = Game("--list-saves --data-dir " + data);
    auto coinLine = [](const std::string& out) {
        const auto at = out.find("Currency.Coins");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_FALSE(coinLine(original.out).empty()) << original.out;
    EXPECT_EQ(coinLine(coins.out), coinLine(original.out));
    {
        auto store = engine::PreferenceStore::Open(into);
        EXPECT_EQ(store->GetFloat("Test.Third"), third);
        EXPECT_TRUE(std::isnan(store->GetFloat("Test.NaN", 0.0f)));
        EXPECT_EQ(store->GetString("Test.Bytes"), bytes);
    }
    // A replay records nothing of its own.
    EXPECT_FALSE(fs::exists(fs::path(into) / "last-run.jsonl"));
    fs::remove_all(d);
}

// What cannot be replayed is refused before frame 0, with exit 2 and a message that says why.
TEST(Replay, FilesAndOptionsThatCannotReplayAreRefusedBeforeFrameZero) {
    const fs::path d = Scratch("refused");
    const std::string good = (d / "good.jsonl").string();
    ASSERT_EQ(Game("--headless --bot --level 0 --frames 200 --log-level warn --record " + good).status, 0);
    const std::vector<std::string> lines = Lines(good);
    ASSERT_GT(lines.size(), 10u);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";

    auto file = [&](const char* name, const std::string& content) {
        std::ofstream(d / name, std::ios::binary) << content;
        return (d / name).string();
    };
    std::vector<std::string> noFooter(lines.begin(), lines.end() - 1);
    std::string otherBuild = text;
    otherBuild.replace(otherBuild.find("\"commit\":\"") + 10, 7, "0000000");
    std::string damaged = lines[0] + "\n{\"f\":0,\"type\":\"frame\",\"dt\":\n" + lines.back() + "\n";
    fs::create_directories(d / "full");
    std::ofstream(d / "full" / "prefs.sqlite") << "the player's";

    struct Case {
        std::string args, says;
    };
    std::string truncatedText;
    for (const std::string& l : noFooter) truncatedText += l + "\n";
    const Case cases[] = {
        {"--replay " + file("cut.jsonl", text.substr(0, text.size() - 5)), "is cut off"},
        {"--replay " + file("truncated.jsonl", truncatedText), "without its footer"},
        {"--replay " + file("other.jsonl", otherBuild), "recorded by another build (commit 0000000"},
        {"--replay " + file("empty.jsonl", ""), "the file is empty"},
        {"--replay " + file("notes.jsonl", "{\"note\":\"not a recording\"}\n"), "not a recording"},
        {"--replay " + file("damaged.jsonl", damaged), "line 2 is damaged"},
        {"--replay " + (d / "missing.jsonl").string(), "cannot be read"},
        {"--replay " + good + " --bot", "--bot cannot be combined"},
        {"--replay " + good + " --level 2", "--level cannot be combined"},
        {"--replay " + good + " --seed 9", "--seed cannot be combined"},
        {"--replay " + good + " --record " + (d / "again.jsonl").string(), "--record cannot be combined"},
        {"--replay " + good + " --data-dir " + (d / "full").string(), "is not an empty folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const GameRun r = Game("--headless --state-hash --log-level info " + c.args);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("state-hash:"), std::string::npos) << "no frame ran\n" << r.out;
        EXPECT_EQ(r.out.find("ran "), std::string::npos) << r.out;
    }
    std::ifstream kept(d / "full" / "prefs.sqlite");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the player's");
    fs::remove_all(d);
}

}  // namespace
