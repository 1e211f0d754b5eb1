// Quests: progress of the completion types, lifetimes and their ticks, the held list saved and
// read back (also when edited by hand), collecting, the clock going back, the load checks and the
// updater that lives across scene loads.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/WallClock.h"
#include "game/meta/Currency.h"
#include "game/meta/Quests.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/VariableTracker.h"
#include "tests/game/meta/MetaFixture.h"
#include "tests/support/KillInTheMiddle.h"

namespace {

using namespace game;
using engine::WallClock;

// Takes quests through their whole life: written as JSON assets, handed out, measured, ticked,
// collected or timed out, and read back from the store. Progress comes from VariableTracker values
// compared with those at the handing out, and time comes from the fixed WallClock or from the
// seconds given to Tick(). QuestManager holds the records and saves them as "Quests.<index>" with
// their number in "Quests.Count", which the tests also write directly to imitate edits. The small
// builders here assemble the JSON: an empty `life` leaves LifeTime out, and "null" can stand for a
// completion or a reward to provoke a load error.
std::string QuestJson(const std::string& completion, const std::string& key, const std::string& life,
                      const std::string& reward =
                          R"({"$type": "CurrencyReward", "Сurrency": "Currencies/Coins", "Count": 25})") {
    return R"({"$type": "Quest", "HeaderName": "Test", "CompletionType": )" + completion +
           R"(, "AttachedVariable": {"Key": ")" + key + R"("}, "Reward": )" + reward +
           (life.empty() ? std::string() : R"(, "LifeTime": )" + life) + "}";
}
// A GetScore completion asks for growth: the quest is complete once its variable has risen by
// `target` since it was handed out.
std::string Kills(int target) {
    return R"({"$type": "GetScore", "_targetScore": )" + std::to_string(target) + "}";
}
// Takes 64 bits so that a test can also write 4294967296, one more than a lifetime may have.
std::string RealTimeOf(long long seconds) {
    return R"({"$type": "RealTime", "Seconds": )" + std::to_string(seconds) + "}";
}

// The quest names give the target and the lifetime, so a test can pair a quest that completes with
// one that cannot in the same time. Nothing is handed out here; each test starts with an empty
// held list.
class QuestsTest : public metatest::MetaTest {
  protected:
    void SetUp() override {
        MetaTest::SetUp();
        Write("Quests/Kills10", QuestJson(Kills(10), "Enemy Kills", R"({"$type": "Infinity"})"));
        Write("Quests/Kills100Hour", QuestJson(Kills(100), "Enemy Kills", RealTimeOf(3600)));
        Write("Quests/Kills1Minute", QuestJson(Kills(1), "Enemy Kills", RealTimeOf(60)));
        Write("Quests/Kills100Minute", QuestJson(Kills(100), "Enemy Kills", RealTimeOf(60)));
        // With `_isAttachedToStartScore` the target is added to the value at the handing out: from
        // 7 the goal is 10, not 3.
        Write("Quests/Reach3",
              QuestJson(R"({"$type": "MaxScore", "_targetScore": 3, "_isAttachedToStartScore": true})",
                        "Level Passed", ""));
        Write("Quests/Played5s",
              QuestJson(Kills(100), "Enemy Kills", R"({"$type": "InGameTime", "Seconds": 5})"));
    }
    Quest* Q(const std::string& name) { return Load<Quest>("Quests/" + name); }
    // Coins is not written by this fixture, so it comes from the shipped assets, and the totals
    // expected below rest on it starting at 0. It is loaded on each call and so stays valid across
    // a Restart().
    static int Coins() { return engine::Resources::Load<Currency>("Currencies/Coins")->Count(); }
    // The manager's own list, not a copy. A reference to one of its elements must not be used
    // after a quest is added or removed, or after a restart.
    static std::vector<QuestData>& Held() { return QuestManager::QuestsData(); }
    // Each name is followed by a space, also the last, so a list with one quest reads "Kills10 ".
    static std::string HeldNames() {
        std::string s;
        for (const QuestData& d : Held()) s += d.ScriptableName + " ";
        return s;
    }
};

TEST_F(QuestsTest, CompletionTypesMeasureWhatChangedSinceTheQuestWasHandedOut) {
    EXPECT_TRUE(Held().empty()) << "a store without Quests.Count holds no quest";
    // These 4 kills come before the quest and must not count: 9 in all minus 4 at the start gives
    // a value of 5, half of the 10 asked for.
    VariableTracker::AddValue("Enemy Kills", 4);
    QuestManager::GiveQuest(Q("Kills10"));
    VariableTracker::AddValue("Enemy Kills", 5);
    // Used only up to the next GiveQuest(), which may move the records; `reach` below follows the
    // same rule.
    const QuestData& kills = Held()[0];
    EXPECT_FLOAT_EQ(kills.Value(), 5);
    EXPECT_FLOAT_EQ(kills.Progress(), 0.5f);
    EXPECT_FLOAT_EQ(kills.EndValue(), 10);
    EXPECT_FALSE(kills.IsCompleted());

    VariableTracker::UpdateValue("Level Passed", 7);
    QuestManager::GiveQuest(Q("Reach3"));
    const QuestData& reach = Held()[1];
    EXPECT_FLOAT_EQ(reach.StartValue(), 7);
    EXPECT_FLOAT_EQ(reach.EndValue(), 10);
    VariableTracker::UpdateValue("Level Passed", 10);
    EXPECT_TRUE(reach.IsCompleted());
    WallClock::Ticks left = 0;
    EXPECT_FALSE(reach.TryGetRemainingTime(left)) << "no lifetime";

    // In-game time counts whole seconds and keeps the fraction.
    QuestManager::GiveQuest(Q("Played5s"));
    // 3 × 0.6 s is 1.8 s: one whole second goes into the record as 10,000,000 ticks, and 0.8 s
    // waits for the next ticks.
    for (int i = 0; i < 3; ++i) QuestManager::Tick(0.6f);
    EXPECT_EQ(Held()[2].Time, uint64_t{10'000'000});
    // The fraction sits in the lifetime object of the asset, not in the saved record. Loading the
    // same path again gives the object that was ticked.
    EXPECT_NEAR(dynamic_cast<InGameTime*>(Q("Played5s")->LifeTime.Get())->_time, 0.8f, 1e-4f);

    // What was handed out is saved and read back after a restart.
    Restart();
    // Restart() also resets the tracker, so the progress of 5 checked below has to come from the
    // store.
    EXPECT_EQ(SaveSystem::Load<int32_t>("Quests.Count", -1), 3);
    ASSERT_EQ(Held().size(), 3u) << HeldNames();
    EXPECT_EQ(Held()[0].ScriptableName, "Kills10");
    EXPECT_FLOAT_EQ(Held()[0].Value(), 5) << "progress survives a restart";
    EXPECT_EQ(Held()[2].Time, uint64_t{10'000'000});
}

TEST_F(QuestsTest, QuestsThatRunOutLeaveAtTheFirstTickAfterAndACompletedOneIsPaidNotLost) {
    QuestManager::GiveQuest(Q("Kills100Minute"));
    QuestManager::GiveQuest(Q("Kills10"));
    // Order matters: the quests that run out sit at index 0 and 2 with a lasting one between them,
    // so a removal that shifts the list during the tick would skip or misname one.
    QuestManager::GiveQuest(Q("Kills1Minute"));
    VariableTracker::AddValue("Enemy Kills", 1);  // the last one is now complete
    int timeOuts = 0;
    std::string timedOut;
    // `this` is given as the owner so that RemoveAllOf(this) can take the listener off again. It
    // has to go before the test ends, because it captures local variables and CompletionTimeOut
    // belongs to QuestManager, not to this test.
    auto onTimeOut = engine::Delegate<void(const QuestData&, int)>::FromCallable(
        [&](const QuestData& d, int i) {
            ++timeOuts;
            timedOut += d.ScriptableName + "@" + std::to_string(i) + " ";
        },
        this);
    QuestManager::CompletionTimeOut.Add(onTimeOut);
    WallClock::Advance(59);
    // One second short of the 60, so all three stay, the completed one included: a tick before the
    // end does not collect it.
    QuestManager::Tick(59);
    EXPECT_EQ(Held().size(), 3u);
    WallClock::Advance(2);
    QuestManager::Tick(2);
    // A further tick after the end shows that a quest that has left is neither reported nor paid
    // again.
    QuestManager::Tick(1);
    QuestManager::CompletionTimeOut.RemoveAllOf(this);
    EXPECT_EQ(timeOuts, 2) << timedOut;
    // The index is the place a quest had before this tick removed anything; counted after the
    // first removal, the last one would read 1.
    EXPECT_EQ(timedOut, "Kills100Minute@0 Kills1Minute@2 ");
    EXPECT_EQ(HeldNames(), "Kills10 ") << "the quest between them stays";
    EXPECT_EQ(Coins(), 25) << "the completed quest was paid once; the other one paid nothing";
    Restart();
    EXPECT_EQ(HeldNames(), "Kills10 ");
    EXPECT_EQ(Coins(), 25);
}

TEST_F(QuestsTest, TheClockGoingBackEndsNoQuestPaysNothingTwiceAndKeepsProgress) {
    QuestManager::GiveQuest(Q("Kills100Hour"));
    VariableTracker::AddValue("Enemy Kills", 30);
    // Now lies before the record's start time, so now minus start is negative; the elapsed time
    // has to count as 0.
    WallClock::Advance(-3 * 86400.0);  // the player set the date back
    QuestManager::Tick(1);
    ASSERT_EQ(Held().size(), 1u) << "an unsigned difference would have wrapped and ended it";
    WallClock::Ticks left = 0;
    ASSERT_TRUE(Held()[0].TryGetRemainingTime(left));
    EXPECT_EQ(left, 3600 * WallClock::kTicksPerSecond) << "nothing has passed";
    EXPECT_FLOAT_EQ(Held()[0].Progress(), 0.3f);
    EXPECT_FLOAT_EQ(Q("Kills100Hour")->Counted()->Progress(), 0.0f);

    // Back to the day it was handed out, and an hour on: it ends then, as it would have.
    WallClock::Advance(3 * 86400.0 + 3599);
    // The two moves add up to 3599 s after the start, one second less than the lifetime. The next
    // advance makes it 3601.
    QuestManager::Tick(1);
    EXPECT_EQ(Held().size(), 1u);
    WallClock::Advance(2);
    QuestManager::Tick(1);
    EXPECT_TRUE(Held().empty());
    // 30 of 100 kills is not complete, so running out pays nothing.
    EXPECT_EQ(Coins(), 0);

    // A saved start far in the future (the clock went back a long way, or an edit) reads as now.
    QuestData far(Q("Kills100Hour"), static_cast<uint64_t>(WallClock::Now() + 10 * WallClock::kTicksPerDay));
    // The record and the count are written straight to the store and read with LoadQuests(). A
    // Restart() would put the clock back to the fixture's fixed time, while here the start is
    // compared with the clock as it stands.
    SaveSystem::Save("Quests.0", far);
    SaveSystem::Save<int32_t>("Quests.Count", 1);
    metatest::LogCapture log;
    QuestManager::LoadQuests();
    ASSERT_EQ(Held().size(), 1u);
    EXPECT_NE(log.Text().find("'Quests.0'"), std::string::npos) << log.Text();
    EXPECT_EQ(Held()[0].StartTime, static_cast<uint64_t>(WallClock::Now()));
    ASSERT_TRUE(Held()[0].TryGetRemainingTime(left));
    EXPECT_EQ(left, 3600 * WallClock::kTicksPerSecond);
}

TEST_F(QuestsTest, HandEditedRecordsReadAsTheNearestSoundStateWithAWarningNamingTheKey) {
    // A witness: this saved count must come through all the broken quest records unchanged.
    SaveSystem::Save<int32_t>("Currency.Coins", 70);
    // A negative count reads as an empty list, with a warning that names the key.
    SaveSystem::Save<int32_t>("Quests.Count", -3);
    {
        metatest::LogCapture log;
        QuestManager::LoadQuests();
        EXPECT_TRUE(Held().empty());
        EXPECT_NE(log.Text().find("Quests.Count"), std::string::npos) << log.Text();
    }
    // The list is empty, so this sound record takes "Quests.0" and is the one expected to survive.
    QuestManager::GiveQuest(Q("Kills10"));
    SaveSystem::SaveRaw("Quests.1", "{not a record");
    // A well-formed record whose quest does not exist: it is saved once, read back, renamed and
    // saved again, so only the name is wrong.
    SaveSystem::Save("Quests.2", QuestData(Q("Kills10"), 0));
    QuestData gone = SaveSystem::Load("Quests.2", QuestData());
    gone.ScriptableName = "NoSuchQuest";
    SaveSystem::Save("Quests.2", gone);
    SaveSystem::Save<int32_t>("Quests.Count", 5);  // "Quests.3" and "Quests.4" were never saved
    SaveSystem::Save<int32_t>("Quests.Count", 5);
    metatest::LogCapture log;
    QuestManager::LoadQuests();
    // One bad record does not end the reading: entries 1 to 4 are each left out with a warning of
    // their own, and entry 0 is kept.
    EXPECT_EQ(HeldNames(), "Kills10 ");
    for (const char* key : {"'Quests.1'", "'Quests.2'", "'Quests.3'", "'Quests.4'"})
        EXPECT_NE(log.Text().find(key), std::string::npos) << key << "\n" << log.Text();
    EXPECT_EQ(SaveSystem::Load<int32_t>("Quests.Count", 0), 5) << "reading writes nothing";
    EXPECT_EQ(SaveSystem::LoadRaw("Quests.1"), "{not a record");
    EXPECT_EQ(Coins(), 70) << "nothing else is touched";

    // A start record above the progress now (an edit) gives a negative value, never a completion.
    QuestData edited = Held()[0];
    edited.StartData.AddIntValue = 1000;
    // Replaces the whole held list with the edited copy. With no kills counted, a start of 1000
    // puts the value far below zero.
    QuestManager::SetQuestsData({edited});
    EXPECT_LT(Held()[0].Value(), 0);
    EXPECT_FALSE(Held()[0].IsCompleted());
    EXPECT_FALSE(QuestManager::Collect(Held()[0]));
}

TEST_F(QuestsTest, ACompletedQuestIsCollectedOnceAlsoWhenTheProcessIsKilledInTheMiddle) {
    // The coins come before "Stop", so the child is killed after the payment was made but before
    // the quest is removed. The first letter of the reward's "Сurrency" key is a Cyrillic С,
    // unlike the Latin one in the path beside it; retyped in Latin it would be another key.
    Write("Quests/Chest", QuestJson(Kills(2), "Enemy Kills", "", R"({"$type": "ChestReward", "Rewards": [
        {"$type": "CurrencyReward", "Сurrency": "Currencies/Coins", "Count": 40},
        {"$type": "CustomEventReward", "_eventName": "Stop"}]})"));
    QuestManager::GiveQuest(Q("Chest"));
    QuestManager::GiveQuest(Q("Kills10"));
    EXPECT_FALSE(QuestManager::Collect(Held()[0])) << "not complete yet";
    VariableTracker::AddValue("Enemy Kills", 2);
    // Puts the two kills into the store before the child starts. Without them the quest would not
    // be sure to be complete after the restart, and collecting it could not be tried again.
    VariableTracker::SaveAllDirty();
    ASSERT_TRUE(Held()[0].IsCompleted());

    // The child works on its own copy of the game, so the result can only be seen in the store,
    // which Restart() reads again.
    testsupport::KillInTheMiddle(DataDir(), [] { QuestManager::Collect(QuestManager::QuestsData()[0]); });
    Restart();
    EXPECT_EQ(Coins(), 0) << "the payment did not land without the removal";
    // The quest is still held and complete beside the unpaid coins: payment and removal land
    // together or not at all.
    ASSERT_EQ(HeldNames(), "Chest Kills10 ");
    ASSERT_TRUE(Held()[0].IsCompleted());

    EXPECT_TRUE(QuestManager::Collect(Held()[0]));
    EXPECT_EQ(Coins(), 40);
    EXPECT_EQ(HeldNames(), "Kills10 ");
    // A copy of the record that is still held. RemoveQuest() refuses it although the contents are
    // equal, so a caller has to pass the element of QuestsData() itself.
    QuestData stale = Held()[0];
    EXPECT_FALSE(QuestManager::Collect(stale)) << "a record that is not held";
    EXPECT_FALSE(QuestManager::RemoveQuest(stale));
    Restart();
    EXPECT_EQ(Coins(), 40);
    EXPECT_EQ(HeldNames(), "Kills10 ");
    EXPECT_THROW(QuestManager::GiveQuest(nullptr), std::invalid_argument);
}

TEST_F(QuestsTest, ATargetOrALifetimeOf0AndBrokenPoolsAreRefusedAtLoadNamingFileAndField) {
    // Each row is one broken asset: `pointer` is the JSON path of the field to be blamed and
    // `says` a piece of the expected message. For a quest named twice the path is that of the
    // second entry, and the message points back to the first.
    struct Case {
        const char* name;
        std::string json;
        const char* pointer;
        const char* says;
    } cases[] = {
        {"Target0", QuestJson(Kills(0), "Enemy Kills", ""), "/CompletionType/_targetScore", "above 0"},
        {"TargetNegative", QuestJson(Kills(-5), "Enemy Kills", ""), "/CompletionType/_targetScore",
         "above 0"},
        {"Life0", QuestJson(Kills(5), "Enemy Kills", RealTimeOf(0)), "/LifeTime/Seconds", "1 … 4294967295"},
        {"LifeTooLong", QuestJson(Kills(5), "Enemy Kills", RealTimeOf(4294967296LL)), "/LifeTime/Seconds",
         "1 … 4294967295"},
        {"NoVariable", QuestJson(Kills(5), "", ""), "/AttachedVariable/Key", "empty"},
        {"NoReward", QuestJson(Kills(5), "Enemy Kills", "", "null"), "/Reward", "empty"},
        {"NoCompletion", QuestJson("null", "Enemy Kills", ""), "/CompletionType", "empty"},
        {"BothPools",
         R"({"$type": "QuestsConfig", "DailyQuests": {"Quests": ["Quests/Kills10"], "AddedQuestCount": 1},
             "WeeklyQuests": {"Quests": ["Quests/Kills10"], "AddedQuestCount": 1}})",
         "/DailyQuests/Quests/0", "both"},
        {"Twice",
         R"({"$type": "QuestsConfig", "DailyQuests": {"Quests": ["Quests/Kills10", "Quests/Kills10"]}})",
         "/DailyQuests/Quests/1", "also entry 0"},
        {"Missing", R"({"$type": "QuestsConfig", "DailyQuests": {"Quests": [null]}})",
         "/DailyQuests/Quests/0", "names no quest"},
        {"Period0", R"({"$type": "QuestsConfig", "WeeklyQuests": {"RefusedTimeSeconds": 0}})",
         "/WeeklyQuests/RefusedTimeSeconds", "1 … 4294967295"},
        {"Interval0", R"({"$type": "QuestsConfig", "UpdateQuestsTime": 0})", "/UpdateQuestsTime", "above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("Bad/") + c.name, c.json);
        try {
            engine::Resources::LoadChecked(std::string("Bad/") + c.name);
            // Reached only when the load did not throw. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::AssetError& e) {
            EXPECT_NE(e.File().find(std::string("Bad/") + c.name + ".json"), std::string::npos) << e.what();
            EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
            EXPECT_NE(e.Problem().find(c.says), std::string::npos) << e.what();
        }
    }
    // The shipped quests load, and the longest lifetime is counted in 64 bits.
    ASSERT_NE(QuestsConfig::Current(), nullptr);
    // These sizes mirror the shipped pools and have to change with them.
    EXPECT_EQ(QuestsConfig::Current()->DailyQuests.Quests.size(), 8u);
    EXPECT_EQ(QuestsConfig::Current()->WeeklyQuests.Quests.size(), 5u);
    Write("Quests/Long", QuestJson(Kills(5), "Enemy Kills", RealTimeOf(4294967295LL)));
    // 4294967295 s times 10,000,000 ticks is about 4.3e16: far too much for 32 bits, well within
    // 64.
    EXPECT_EQ(Q("Long")->Counted()->SecondsInTicks(), int64_t{4294967295} * WallClock::kTicksPerSecond);
}

TEST_F(QuestsTest, TheUpdaterIsCreatedOnceAndKeptAcrossSceneLoadsAndTicksTheQuests) {
    QuestManager::GiveQuest(Q("Kills100Hour"));
    const uint64_t given = Held()[0].Time;
    QuestsUpdater::CreateUpdater();
    QuestsUpdater* updater = QuestsUpdater::Instance();
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->GetSceneObject()->Name(), "Quests Updater");
    // A second call must keep the updater that exists; two of them would both tick the quests.
    QuestsUpdater::CreateUpdater();
    EXPECT_EQ(QuestsUpdater::Instance(), updater) << "one updater per run";
    engine::SceneLoader::CreateScene("Another");
    // The wall clock moves by 5 s and the game then runs for 2 s. The record grows by 5 s, so a
    // RealTime quest follows the clock and not the frame time.
    WallClock::Advance(5);
    Seconds(2.0f);
    ASSERT_EQ(QuestsUpdater::Instance(), updater) << "kept across scene loads";
    ASSERT_EQ(Held().size(), 1u);
    EXPECT_EQ(Held()[0].Time, given + 5 * WallClock::kTicksPerSecond) << "ticked with the clock";
    EXPECT_EQ(SaveSystem::Load("Quests.0", QuestData()).Time, Held()[0].Time) << "and saved";
}

}  // namespace
