// The game loop's sequences as recorded orders of bus keys: a level's start, a win and a loss,
// with the saved counters, the delays and the kill reward.
#include <algorithm>

#include "game/flow/GameLogic.h"
#include "game/flow/GlobalParameters.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PlayerStats.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/Player.h"
#include "game/persistence/SaveSystem.h"
#include "tests/game/flow/FlowFixture.h"

using namespace engine;
using namespace game;

namespace {

// Builds a small but real game loop: the loop's components sit on one scene object, the level
// generator and its manager on another. The tests raise keys on the event bus as the popups and
// gameplay would, let frames or seconds pass, then compare the recorded keys, the purse and the
// saved counters.
class GameLoopTest : public flowtest::FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // The level list is replaced before any flow component exists, so the manager finds T0,
        // T1, M0, M1 and M2 and not the shipped levels.
        UseTestLevels(2, 3);
        AddSoundSystem();
        // Recording begins before the loop's objects are created, so a key raised while they are
        // activated would show up; the first test relies on this when it expects no events yet.
        StartRecording();
        SceneObject* loop = SceneObject::Create("GameLoop");
        // The object stays inactive while it is put together, so ObservedCurrency is already set
        // when the components come alive.
        loop->SetActive(false);
        handler = loop->AddComponent<GameStateHandler>();
        earned = loop->AddComponent<InGameEarnedCurrency>();
        coins = Resources::Load<Currency>("Currencies/Coins");
        ASSERT_NE(coins, nullptr);
        earned->ObservedCurrency.Reset(coins);
        logic = loop->AddComponent<GameLogic>();
        loop->AddComponent<PlayerLogic>();
        SceneObject* levels = SceneObject::Create("Levels");
        levels->SetActive(false);
        generator = levels->AddComponent<SimpleLevelGenerator>();
        levels->AddComponent<LevelManager>()->Generators.emplace_back(generator);
        // The levels go active before the loop, so a generator is in place when the loop's first
        // frame asks for a level.
        levels->SetActive(true);
        loop->SetActive(true);
        // The kill count is static and outlives a test, so a value left by an earlier one would
        // change the payouts here.
        SegmentLevelLogic::EnemyKills = 0;
    }
    // Starts the prepared level as the closing start popup does, then empties events so that
    // expectations begin after the start. It needs a level that is waiting, hence the Frames(1) or
    // Restart before it; rewards and prepareArgs are kept.
    void Play() {
        EventManager::Invoke(GameStatesEM::StartGame);
        events.clear();
    }
    float AfterWin() const { return GameLoopDelaysConfig::Instance()->AfterWin; }

    // The components belong to the scene objects made in SetUp; these pointers only borrow them.
    GameStateHandler* handler = nullptr;
    InGameEarnedCurrency* earned = nullptr;
    GameLogic* logic = nullptr;
    SimpleLevelGenerator* generator = nullptr;
    Currency* coins = nullptr;
};

// The keys that follow from a single Restart, in order. The loop's first frame, a replay after a
// loss and the move to the next level must all give exactly this sequence.
const std::vector<std::string> kLevelStart = {
    "Restart", "Clear", "PrepareLevel", "PreparePlayer", "GeneratePlayer", "PrepareGame", "OpenStartGame"};

}  // namespace

TEST_F(GameLoopTest, TheFirstFrameRestartsAndPreparesTheLevelInOrderAndCountsThePlay) {
    EXPECT_TRUE(events.empty()) << "no level exists before the loop's first frame";
    Frames(1);
    EXPECT_EQ(events, kLevelStart);
    // PrepareLevel and PreparePlayer both store their argument, so one start leaves two entries,
    // with PrepareLevel's first.
    ASSERT_EQ(prepareArgs.size(), 2u);
    EXPECT_EQ(prepareArgs[0], nullptr) << "the first preparation carries the data of no level";
    ASSERT_NE(generator->Level(), nullptr);
    EXPECT_EQ(generator->Level()->Name(), "T0");
    EXPECT_EQ(LevelManager::CurrentLevelData()->Name(), "T0");
    EXPECT_EQ(PlayerStats::PlaysCount(), 1.0);
    EXPECT_EQ(GlobalParameters::AttemptCount(), 1);
    EXPECT_FALSE(handler->IsStarted()) << "play starts only when the start popup closes";

    // A restart (after a loss) counts again; PrepareLevel now carries the level built before.
    events.clear();
    prepareArgs.clear();
    EventManager::Invoke(MainEnumEvent::Restart);
    EXPECT_EQ(events, kLevelStart);
    // The restart builds T0 again, so the data handed over from the old level and the current data
    // are the same object.
    EXPECT_EQ(prepareArgs[0], LevelManager::CurrentLevelData());
    EXPECT_EQ(PlayerStats::PlaysCount(), 2.0);
    EXPECT_EQ(GlobalParameters::AttemptCount(), 2);
}

TEST_F(GameLoopTest, AWinRaisedTwiceIsCountedOnceAndPaysTheKillsAfterTheDelayAndALateFailIsIgnored) {
    CurrencyConfig::Instance()->CurrencyForKillEnemy = 5;
    coins->SetCount(100);
    Frames(1);
    EventManager::Invoke(MainEnumEvent::Win);  // not started: a level that is not running cannot be won
    EXPECT_EQ(PlayerStats::WinsCount(), 0.0);
    Play();
    SegmentLevelLogic::EnemyKills = 7;

    EventManager::Invoke(MainEnumEvent::Win);
    EventManager::Invoke(MainEnumEvent::Win);
    // The recorder hears each Win put on the bus, even an ignored one. What shows that the second
    // had no effect is the single EndGame and OnWin.
    EXPECT_EQ(events, (std::vector<std::string>{"Win", "EndGame", "OnWin", "Win"}));
    EXPECT_EQ(PlayerStats::WinsCount(), 1.0);
    EXPECT_FALSE(handler->IsStarted());

    Seconds(AfterWin() * 0.5f);
    EventManager::Invoke(MainEnumEvent::Fail);  // the player dying during the delay
    EXPECT_EQ(coins->Count(), 100) << "nothing is paid before the delay has passed";
    // Together with the first half this passes the delay by 0.1 s, enough for the popup while the
    // sound object still exists to be counted.
    Seconds(AfterWin() * 0.5f + 0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"Win", "EndGame", "OnWin", "Win", "Fail", "OpenWinPopup"}));
    EXPECT_EQ(coins->Count(), 135) << "7 kills x 5";
    // The reward carries the 35 paid for this level, not the new total of 135.
    EXPECT_EQ(rewards, (std::vector<int>{35}));
    EXPECT_EQ(SoundsPlaying("Win"), 1);
    EXPECT_EQ(SoundsPlaying("Lose"), 0);
}

// A full purse stays full: the payout saturates instead of wrapping round to a negative count.
TEST_F(GameLoopTest, TheKillPayoutSaturatesAtTheIntegerLimit) {
    CurrencyConfig::Instance()->CurrencyForKillEnemy = 1000000;
    coins->SetCount(2147483647 - 5);
    Frames(1);
    Play();
    // 3000 kills x 1000000 is 3000000000, which is itself beyond the int limit, while the purse
    // has room for only 5. Both the product and the sum have to be limited.
    SegmentLevelLogic::EnemyKills = 3000;
    EventManager::Invoke(MainEnumEvent::Win);
    Seconds(AfterWin() + 0.1f);
    EXPECT_EQ(coins->Count(), 2147483647);
}

TEST_F(GameLoopTest, ALossEndsThePlayAndAsksForTheLosePopupAfterItsDelayThenARestartPreparesAgain) {
    Frames(1);
    Play();
    EventManager::Invoke(MainEnumEvent::Fail);
    EventManager::Invoke(MainEnumEvent::Fail);
    EventManager::Invoke(MainEnumEvent::Win);
    // The first end decides: the later Fail and Win are heard on the bus but bring no further
    // EndGame, OnFail or OnWin.
    EXPECT_EQ(events, (std::vector<std::string>{"Fail", "EndGame", "OnFail", "Fail", "Win"}));
    EXPECT_EQ(PlayerStats::WinsCount(), 0.0);
    Seconds(GameLoopDelaysConfig::Instance()->AfterLose + 0.1f);
    EXPECT_EQ(events.back(), "OpenLosePopup");
    EXPECT_EQ(SoundsPlaying("Lose"), 1);

    events.clear();
    EventManager::Invoke(MainEnumEvent::Restart);
    EXPECT_EQ(events, kLevelStart);
    EXPECT_EQ(LevelManager::CurrentLevelData()->Name(), "T0") << "a loss keeps the level";
    EXPECT_EQ(GlobalParameters::AttemptCount(), 2);
}

TEST_F(GameLoopTest, NextLevelAdvancesTheProgressThenRestartsAndTheAttemptCounterFollowsTheLevel) {
    Frames(1);
    Play();
    EventManager::Invoke(MainEnumEvent::Win);
    Seconds(AfterWin() + 0.1f);
    events.clear();
    EventManager::Invoke(MainEnumEvent::NextLevel);
    // NextLevel runs the whole restart inside the same Invoke, so no frame has to pass before the
    // comparison.
    std::vector<std::string> expected = {"NextLevel"};
    expected.insert(expected.end(), kLevelStart.begin(), kLevelStart.end());
    EXPECT_EQ(events, expected);
    EXPECT_EQ(LevelManager::LevelIndex(), 1);
    // Both indices are 1 because nothing has wrapped yet; with 2 + 3 levels they part only after
    // index 4.
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), 1);
    EXPECT_EQ(generator->Level()->Name(), "T1");
    EXPECT_EQ(GlobalParameters::AttemptCount(), 1) << "the new level's own counter";
    EXPECT_EQ(SaveSystem::Load<int32_t>(GlobalParameters::AttemptCountKey(0), 0), 1);
    // The saved keys themselves: one counter per level index.
    EXPECT_EQ(GlobalParameters::AttemptCountKey(1), "ATTEMPT_COUNT_1");
    // The keys are spelled out here because players' saves contain them: a changed format would
    // lose the stored counters even if AttemptCountKey still agreed with its callers.
    EXPECT_EQ(SaveSystem::Load<int32_t>("ATTEMPT_COUNT_0", 0), 1);
    EXPECT_EQ(SaveSystem::Load<int32_t>("ATTEMPT_COUNT_1", 0), 1);
}

// A restart during the delay after a win or a loss drops the old level's popup, its sound and its
// payout: the rebuilt level never gets them.
TEST_F(GameLoopTest, ARestartDuringTheEndDelayDropsTheOldLevelsPopupAndPayout) {
    for (const char* end : {"Win", "Fail"}) {
        SCOPED_TRACE(end);
        Frames(1);
        Play();
        // With no kills there would be nothing to pay, and an unchanged purse would prove nothing.
        SegmentLevelLogic::EnemyKills = 3;
        const int coinsBefore = coins->Count();
        EventManager::Invoke(std::string(end) == "Win" ? MainEnumEvent::Win : MainEnumEvent::Fail);
        // This must be shorter than both delays: a popup raised before the restart would be
        // cleared from events unseen.
        Seconds(0.5f);
        EventManager::Invoke(MainEnumEvent::Restart);
        events.clear();
        Seconds(std::max(AfterWin(), GameLoopDelaysConfig::Instance()->AfterLose) + 1.0f);
        for (const std::string& e : events) {
            EXPECT_NE(e, "OpenWinPopup");
            EXPECT_NE(e, "OpenLosePopup");
        }
        EXPECT_EQ(coins->Count(), coinsBefore) << "no payout for the dropped end";
        EXPECT_EQ(SoundsPlaying("Win") + SoundsPlaying("Lose"), 0);
    }
}

TEST_F(GameLoopTest, EveryPauseRequestTogglesThePausedFlagAndStopsTheClockAndARestartStartsUnpaused) {
    Frames(1);
    EXPECT_TRUE(handler->IsWaitingForStart());
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "the level waits for its start";
    Play();
    EXPECT_FALSE(handler->IsWaitingForStart());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EventManager::Invoke(MainEnumEvent::Pause);
    EXPECT_TRUE(handler->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "the level's clock stands still under the pause";
    EventManager::Invoke(MainEnumEvent::Pause);
    EXPECT_FALSE(handler->IsPaused()) << "two requests leave the flag as it was";
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // This third request leaves the game paused, so the restart has a flag to clear. The clock
    // then stands at 0 because the level waits, and the last Play shows that no pause was left
    // behind.
    EventManager::Invoke(MainEnumEvent::Pause);
    EventManager::Invoke(MainEnumEvent::Restart);
    EXPECT_FALSE(handler->IsPaused()) << "a restart never starts paused";
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "the rebuilt level waits for its start";
    Play();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(GameLoopTest, EarningsCountEveryChangeOfTheCurrencySinceTheLastEndOfALevel) {
    Frames(1);
    Play();
    coins->SetCount(coins->Count() + 4);  // earned during play, dropped at the end
    // The win empties the earnings at once, not after the delay, so the 4 are gone and the 3 added
    // below count towards the popup's reward. At 5 per kill that would be 3 + 2 x 5 = 13, not 17.
    EventManager::Invoke(MainEnumEvent::Win);
    EXPECT_EQ(earned->Count(), 0);
    coins->SetCount(coins->Count() + 3);  // earned after the end (a quest, say)
    SegmentLevelLogic::EnemyKills = 2;
    Seconds(AfterWin() + 0.1f);
    EXPECT_EQ(rewards, (std::vector<int>{3 + 2 * CurrencyConfig::Instance()->CurrencyForKillEnemy}));
}

// Saved values at the top of the int range: the payout and the next level stop there instead of
// wrapping (coins to nothing, the level index below zero).
TEST_F(GameLoopTest, PayoutsAndProgressAtTheLargestSavedValuesStayThere) {
    // The cases are a full purse, a sum past the limit (2147483600 + 1000, with room for 47), a
    // product past it (2147483647 x 2) and an ordinary 100 + 35, which shows that the limit leaves
    // normal payouts alone.
    struct Case {
        int coins, kills, perKill, expected;
    } cases[] = {
        {2147483647, 7, 5, 2147483647},
        {2147483600, 10, 100, 2147483647},
        {100, 2147483647, 2, 2147483647},
        {100, 7, 5, 135},
    };
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        CurrencyConfig::Instance()->CurrencyForKillEnemy = c.perKill;
        coins->SetCount(c.coins);
        Play();
        SegmentLevelLogic::EnemyKills = c.kills;
        EventManager::Invoke(MainEnumEvent::Win);
        Seconds(AfterWin() + 0.1f);
        EXPECT_EQ(coins->Count(), c.expected);
        // A level that has ended cannot be won again, so each case leaves a fresh one for the next
        // Play.
        EventManager::Invoke(MainEnumEvent::Restart);
    }

    SaveSystem::Save<int32_t>(LevelManager::LevelIndexKey, 2147483647);
    SaveSystem::Save<int32_t>(LevelManager::RealLevelIndexKey, 2147483647);
    LevelManager::ResetRunState();
    LevelManager::NextLevel();
    // One more than this value would wrap to a negative number, so the count of levels opened has
    // to stay. The level index may move, but it must still lead to a level.
    EXPECT_EQ(LevelManager::LastOpenedLevelIndex(), 2147483647);
    EXPECT_GE(LevelManager::LevelIndex(), 0);
    EXPECT_NE(LevelManager::CurrentLevelData(), nullptr);
}

// The kills are paid in the currency the level's earnings observe, and the win popup's reward names
// that currency: another currency in the purse stays as it was.
TEST_F(GameLoopTest, TheKillRewardIsPaidInTheObservedCurrency) {
    OverrideResource("Currencies/Gems", R"({"$type": "Currency", "StartCount": 0})");
    auto* gems = Resources::Load<Currency>("Currencies/Gems");
    ASSERT_NE(gems, nullptr);
    // The currency is swapped while the component is disabled, just as SetUp sets it before
    // activation, so enabling it starts it on gems.
    earned->SetEnabled(false);
    earned->ObservedCurrency.Reset(gems);
    earned->SetEnabled(true);
    CurrencyConfig::Instance()->CurrencyForKillEnemy = 4;
    coins->SetCount(50);
    // The fixture's recorder keeps only the reward's count, so a second listener notes the
    // currency. It holds paidIn by reference, which is why paidIn is declared before the disposal
    // and destroyed after it.
    std::vector<const Currency*> paidIn;
    EventDisposal disposal;
    disposal.Add(EventManager::Add<CurrencyReward*>(
        PopupsEnum::OpenWinPopup, Delegate<void(CurrencyReward*)>::FromCallable([&](CurrencyReward* r) {
            paidIn.push_back(r ? r->Сurrency.Get() : nullptr);
        })));
    Frames(1);
    Play();
    SegmentLevelLogic::EnemyKills = 3;
    EventManager::Invoke(MainEnumEvent::Win);
    Seconds(AfterWin() + 0.1f);
    EXPECT_EQ(gems->Count(), 12) << "3 kills x 4";
    // Kills paid into the default purse would make this 62.
    EXPECT_EQ(coins->Count(), 50);
    EXPECT_EQ(paidIn, (std::vector<const Currency*>{gems}));
    EXPECT_EQ(rewards, (std::vector<int>{12}));
}
