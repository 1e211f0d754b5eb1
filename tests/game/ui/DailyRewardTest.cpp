// The daily reward: the saved real-time timer, the seven-day cycle, the popup and its button, the
// start popup's entry, and the clock going back or saves edited by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/WallClock.h"
#include "engine/input/InputInjector.h"
#include "game/meta/Currency.h"
#include "game/meta/DailyReward.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"
#include "game/ui/StickyFactorPopup.h"
#include "tests/game/meta/MetaFixture.h"
#include "tests/game/ui/PopupTestSupport.h"

namespace {

using namespace game;
using engine::WallClock;
// In seconds, the unit that the timer's period and WallClock::Advance take. Saved moments and
// WallClock::Now() are in ticks, hence the kTicksPerSecond factors below.
constexpr int64_t kDay = 86400;

// Starts each test with no daily keys saved and the clock standing at a fixed moment, so the first
// check finds day 1 waiting. The helpers read the coins and the store directly, so a test can
// compare what was kept with what the popup shows.
class DailyRewardTest : public popuptest::PopupFixture {
  protected:
    void SetUp() override {
        PopupFixture::SetUp();
        for (const char* k : {"Meta.Daily.Timer", "Meta.Daily.CanTake", "Meta.Daily.LEarnCount"})
            SaveSystem::DeleteKey(k);
        // With a fixed clock, exact comparisons such as SavedTimer() == Now() hold, and time
        // passes for the timer just where a test calls Advance.
        WallClock::UseFixedTime(WallClock::TicksOf(2026, 3, 2, 9, 0, 0));
    }
    void TearDown() override {
        // The fixed time is static state and would outlive this test if it were not reset.
        WallClock::ResetForTests();
        PopupFixture::TearDown();
    }
    static int Coins() { return engine::Resources::Load<Currency>("Currencies/Coins")->Count(); }
    // The default of -1 tells a missing key from a saved count of 0.
    static int SavedDays() { return SaveSystem::Load<int32_t>("Meta.Daily.LEarnCount", -1); }
    static int64_t SavedTimer() {
        return SaveSystem::Load("Meta.Daily.Timer", RealTimeTimerSaveData()).DataForSerializable;
    }
    StickyFactorPopup* OpenDaily() {
        screen->OpenPopup<StickyFactorPopup>(nullptr, nullptr, true);
        Frames(2);
        return Live<StickyFactorPopup>();
    }
    static std::string ButtonText(StickyFactorPopup* p) { return p->_collectText->GetText(); }
};

TEST_F(DailyRewardTest, ARewardWaitsOnlyOnceMoreWholeSecondsThanThePeriodHavePassed) {
    EXPECT_TRUE(StickyFactorPopup::CanShow()) << "a fresh install finds the timer run out";
    EXPECT_EQ(SavedTimer(), WallClock::Now()) << "the period begins at the check that found it run out";
    // Elapsed time counts in whole seconds and must exceed the period: 86400.5 s counts as 86400,
    // which is not more than 86400, so nothing waits; 86401 s is enough.
    struct Case {
        double after;
        bool waits;
    } cases[] = {{kDay - 1.0, false}, {kDay, false}, {kDay + 0.5, false}, {kDay + 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        RealTimeTimer(StickyFactorPopup::PREFS_TIMER_KEY, kDay).ResetTimerToNow();
        // A check that finds the timer run out restarts it and keeps the waiting reward in this
        // flag. Left set by the check above, it would make the reward wait in every case.
        StickyFactorPopup::SetCanEarn(false);
        WallClock::Advance(c.after);
        EXPECT_EQ(StickyFactorPopup::CanShow(), c.waits);
        EXPECT_EQ(SaveSystem::Load<int32_t>("Meta.Daily.CanTake", -1), c.waits ? 1 : 0);
    }
    // A period far longer than 2^31 ticks is counted in 64 bits.
    RealTimeTimer long_("Test.Long", 4'000'000'000u);
    // Nothing is saved under this key yet, which counts as run out. The period of 4,000,000,000 s
    // is above the signed 32-bit maximum of 2,147,483,647.
    EXPECT_TRUE(long_.IsTimeOut());
    long_.ResetTimerToNow();
    EXPECT_EQ(long_.RemainingTime(), int64_t{4'000'000'000} * WallClock::kTicksPerSecond);
    WallClock::Advance(3'999'999'999.0);
    EXPECT_FALSE(long_.IsTimeOut());
}

TEST_F(DailyRewardTest, SevenDaysPayTheirOwnRewardOnceEachAndTheCycleStartsAgain) {
    const int pays[] = {50, 75, 100, 150, 200, 300, 500};
    StickyFactorPopup* p = OpenDaily();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->_dailyRewardViews.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(p->_dailyRewardViews[i]->_dayText->GetText(), "day " + std::to_string(i + 1));
        EXPECT_EQ(p->_dailyRewardViews[i]->_header->GetText(), std::to_string(pays[i]));
    }
    // Counted from the balance at the start, so the closing sum of 2 * 1375 = 2750 also requires
    // that the test began with no coins.
    int total = Coins();
    // The second round covers the wrap: after day 7 the saved count is 7, and after the next
    // collect it is 1, not 8.
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int day = 0; day < 7; ++day) {
            SCOPED_TRACE(::testing::Message() << "cycle " << cycle << " day " << day + 1);
            EXPECT_TRUE(StickyFactorPopup::CanShow());
            // One popup stays open through both cycles, so its views are refreshed by hand after
            // each move of the clock.
            p->UpdateViews();
            EXPECT_TRUE(p->_dailyRewardViews[day]->IsToday());
            EXPECT_EQ(ButtonText(p), "collect!");
            p->CollectButton();
            total += pays[day];
            EXPECT_EQ(Coins(), total);
            EXPECT_EQ(SavedDays(), day + 1);
            EXPECT_EQ(ButtonText(p), "close");
            // After day 3 (index 2) views 0 to 2 are earned and 3 to 6 are not. On day 1 of the
            // second cycle the other six must have lost their mark.
            for (int v = 0; v < 7; ++v) EXPECT_EQ(p->_dailyRewardViews[v]->IsEarned(), v <= day) << v;
            EXPECT_TRUE(p->_dailyRewardViews[day]->IsToday());
            // The extra second matters: exactly one period later the next day would not wait yet.
            WallClock::Advance(kDay + 1.0);
        }
    EXPECT_EQ(total, 2 * (50 + 75 + 100 + 150 + 200 + 300 + 500));
}

TEST_F(DailyRewardTest, TheButtonPaysOnceThenClosesAndAReopenedPopupShowsClose) {
    StickyFactorPopup* p = OpenDaily();
    ASSERT_NE(p, nullptr);
    const int before = Coins();
    // Goes through the input and the button's place on screen, unlike the direct CollectButton()
    // calls in the other tests.
    Tap(CentreOf(p, "CollectButton"));
    EXPECT_EQ(Coins(), before + 50);
    EXPECT_FALSE(p->EarnReward()) << "nothing waits any more";
    Tap(CentreOf(p, "CollectButton"));
    Seconds(0.4f);
    EXPECT_EQ(Live<StickyFactorPopup>(), nullptr) << "the second press closes";
    EXPECT_EQ(Coins(), before + 50);
    // Within the period, a new popup (also after a restart of the store's reads) shows "close".
    WallClock::Advance(kDay - 60.0);
    p = OpenDaily();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ButtonText(p), "close");
    // 86400 - 60 seconds have passed since the check that restarted the timer, so 60 are left.
    EXPECT_EQ(p->_timerText->GetText(), "Next reward in 00:01:00");
    engine::InputInjector::KeyDown(engine::KeyCode::Escape);
    Frames(1);
    engine::InputInjector::KeyUp(engine::KeyCode::Escape);
    Seconds(0.4f);
    EXPECT_EQ(Live<StickyFactorPopup>(), nullptr) << "Escape closes it";
    EXPECT_EQ(Live<PausePopup>(), nullptr);
    EXPECT_EQ(Coins(), before + 50);
}

TEST_F(DailyRewardTest, TheClockGoingBackNeverPaysTwiceAndAFarFutureMomentReadsAsNow) {
    ASSERT_TRUE(StickyFactorPopup::CanShow());
    StickyFactorPopup* p = OpenDaily();
    p->CollectButton();
    const int coins = Coins();
    // Set back by an hour: nothing has passed, the remaining time is not wrapped.
    WallClock::UseFixedTime(WallClock::Now() - 3600 * WallClock::kTicksPerSecond);
    EXPECT_FALSE(StickyFactorPopup::CanShow());
    // The elapsed time is -3600 s, so 86400 + 3600 = 90000 s remain.
    EXPECT_NEAR(StickyFactorPopup::Timer()->RemainingSeconds(), kDay + 3600.0, 1e-6);
    // Set back by three days (or a saved moment edited into the future): read as now, with a warning.
    const int64_t back = WallClock::Now() - 3 * kDay * WallClock::kTicksPerSecond;
    // This comes on top of the hour, so the saved moment now lies 73 hours ahead.
    WallClock::UseFixedTime(back);
    metatest::LogCapture log;
    EXPECT_FALSE(StickyFactorPopup::CanShow());
    EXPECT_NE(log.Text().find("Meta.Daily.Timer"), std::string::npos) << log.Text();
    // The check also saves the present moment in place of the future one. Otherwise the next
    // reward would be 73 + 24 = 97 hours away.
    EXPECT_EQ(SavedTimer(), back);
    EXPECT_EQ(Coins(), coins);
    WallClock::Advance(kDay + 1.0);
    EXPECT_TRUE(StickyFactorPopup::CanShow()) << "one period after the moment it was found";
    EXPECT_EQ(SavedDays(), 1) << "the collected day is kept";
}

TEST_F(DailyRewardTest, SavedValuesEditedByHandReadAsTheNearestSoundState) {
    struct Case {
        const char* key;
        std::string raw;
        bool intValue;
        int expectDays;
    } cases[] = {
        {"Meta.Daily.LEarnCount", "-3", true, 0},
        {"Meta.Daily.LEarnCount", "99", true, 7},
        {"Meta.Daily.Timer", "{not json", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // The counts are saved as integers through the typed call; the broken JSON must go in raw
        // to reach the reader unchanged.
        if (c.intValue)
            SaveSystem::Save<int32_t>(c.key, std::stoi(c.raw));
        else
            SaveSystem::SaveRaw(c.key, c.raw);
        metatest::LogCapture log;
        EXPECT_EQ(StickyFactorPopup::EarnedDays(), c.intValue ? c.expectDays : 0);
        // Called for its read of the timer and the warning that leaves; the result does not matter
        // here.
        StickyFactorPopup::CanShow();
        EXPECT_NE(log.Text().find(c.key), std::string::npos) << log.Text();
        SaveSystem::DeleteKey(c.key);
    }
}

TEST_F(DailyRewardTest, TheStartPopupOpensTheDailyPopupByItselfShowsABadgeAndHidesTheButtonWhenOff) {
    screen->OpenStartGame();
    Frames(1);
    Seconds(0.5f);
    StartGamePopup* start = Live<StartGamePopup>();
    ASSERT_NE(start, nullptr);
    StickyFactorPopup* daily = Live<StickyFactorPopup>();
    ASSERT_NE(daily, nullptr) << "a waiting reward opens its popup over the start popup";
    EXPECT_TRUE(start->_stickyFactorBadge->ActiveSelf());
    // The first press collects and the second closes, as with taps on the button.
    daily->CollectButton();
    daily->CollectButton();
    Seconds(0.4f);
    EXPECT_EQ(Live<StickyFactorPopup>(), nullptr);
    EXPECT_EQ(Live<StartGamePopup>(), start) << "the start popup stays";
    EXPECT_EQ(Count("StartGame"), 0) << "play has not started";
    EXPECT_FALSE(start->_stickyFactorBadge->ActiveSelf());
    // Unlike the badge, the button does not depend on a waiting reward.
    EXPECT_TRUE(start->OpenStickyFactorButton->ActiveSelf());
    Tap(CentreOf(start, "DailyButton"));
    Seconds(0.4f);
    ASSERT_NE(Live<StickyFactorPopup>(), nullptr) << "the button opens it";
    EXPECT_EQ(ButtonText(Live<StickyFactorPopup>()), "close");
}

class DailyRewardOffTest : public DailyRewardTest {
  protected:
    void SetUp() override {
        DailyRewardTest::SetUp();
        // Set before the start popup opens, so that it finds the meta game off.
        OverrideResource("Configs/MetaGameConfig", R"({"$type": "MetaGameConfig", "EnableMetaGame": false})");
    }
};

TEST_F(DailyRewardOffTest, WithTheMetaGameOffNothingOpensByItselfAndTheButtonIsHidden) {
    screen->OpenStartGame();
    Frames(1);
    Seconds(0.5f);
    StartGamePopup* start = Live<StartGamePopup>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(Live<StickyFactorPopup>(), nullptr);
    EXPECT_FALSE(start->OpenStickyFactorButton->ActiveSelf());
    // SetUp deleted this key and a first check would save it again, so its absence shows that no
    // check ran.
    EXPECT_FALSE(SaveSystem::HasKey("Meta.Daily.Timer")) << "the daily reward is not even checked";
}

}  // namespace
