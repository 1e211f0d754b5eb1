// The quests popup: both sections hand out quests on the first opening, keep them within their
// period and refresh at the end of a day and of a week; the views, progress bars, collecting with
// coins flying to the counter, and the start popup's quests button and badge.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/WallClock.h"
#include "engine/input/InputInjector.h"
#include "game/meta/Currency.h"
#include "game/meta/Quests.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/VariableTracker.h"
#include "game/ui/GamePopups.h"
#include "game/ui/QuestsPopup.h"
#include "tests/game/ui/PopupTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace game;
using engine::WallClock;
// Runs the quests popup against a fixed clock and cleared counters, so time passes only through
// WallClock::Advance, in seconds, and progress only through VariableTracker. A test opens the
// popup, changes the time or a counter, and then compares the views with the quests QuestManager
// holds, the coins and the save. The derived fixtures first replace configuration resources, to
// get a pool of two quests or to switch quests off.
constexpr double kDay = 86400;

class QuestsPopupTest : public popuptest::PopupFixture {
  protected:
    void SetUp() override {
        PopupFixture::SetUp();
        WallClock::UseFixedTime(WallClock::TicksOf(2026, 3, 2, 9, 0, 0));
        VariableTracker::Reset();
    }
    void TearDown() override {
        // The counters and the clock are static state shared by the tests of a run, so both are
        // put back before the base fixture is torn down.
        VariableTracker::Reset();
        WallClock::ResetForTests();
        PopupFixture::TearDown();
    }
    QuestsPopup* OpenQuests() {
        screen->OpenPopup<QuestsPopup>(nullptr, nullptr, true);
        // A popup is created a frame after the call, so frames must pass before Live can find it;
        // the result is null if nothing opened.
        Frames(2);
        return Live<QuestsPopup>();
    }
    void CloseAll() {
        // Live skips popups marked for destruction, so the loop ends once FastClose has taken
        // effect on each open one.
        while (QuestsPopup* p = Live<QuestsPopup>()) {
            p->FastClose();
            Frames(2);
        }
    }
    static int Coins() { return engine::Resources::Load<Currency>("Currencies/Coins")->Count(); }
    // The held quests of a pool, by name.
    static std::set<std::string> Held(const QuestsConfig::QuestsTypeInfo& pool) {
        // A set merges duplicates, so a size of 3 also proves that three different quests were
        // handed out.
        std::set<std::string> s;
        for (const QuestData& d : QuestManager::QuestsData())
            if (pool.Contains(d.Quest())) s.insert(d.ScriptableName);
        return s;
    }
    static int Rewards(const QuestsConfig::QuestsTypeInfo& pool) {
        int sum = 0;
        // The sum counts on the pool's rewards being CurrencyReward; it must be taken while the
        // quests are still held.
        for (const QuestData& d : QuestManager::QuestsData())
            if (pool.Contains(d.Quest()))
                sum += dynamic_cast<CurrencyReward*>(d.Quest()->Reward.Get())->Count;
        return sum;
    }
    static int ActiveViews(QuestsSection* s) {
        int n = 0;
        // ActiveSelf looks at the view's own flag, so a view counts even if something above it is
        // hidden.
        for (auto& v : s->_questPresentors) n += v->GetSceneObject()->ActiveSelf() ? 1 : 0;
        return n;
    }
    // Every shipped quest complete: kills, levels won and coins earned, far past their targets.
    static void CompleteEverything() {
        VariableTracker::AddValue("Enemy Kills", 100000);
        VariableTracker::UpdateValue("Level Passed", 100000);
        VariableTracker::AddValue("Currency.Coins", 1000000);
    }
};

// One run carries the same save through a day and then a week, so each stage depends on the one
// before it.
TEST_F(QuestsPopupTest, SectionsHandOutOnTheFirstOpeningKeepThemAndRefreshAtTheEndOfADayAndAWeek) {
    QuestsConfig* c = QuestsConfig::Current();
    ASSERT_NE(c, nullptr);
    QuestsPopup* p = OpenQuests();
    ASSERT_NE(p, nullptr);
    // Remembered by name, because later openings must show the same quests within the period.
    const std::set<std::string> daily = Held(c->DailyQuests), weekly = Held(c->WeeklyQuests);
    EXPECT_EQ(daily.size(), 3u);
    EXPECT_EQ(weekly.size(), 2u);
    EXPECT_EQ(ActiveViews(p->_dailySecton.Get()), 3);
    EXPECT_EQ(ActiveViews(p->_weeklySecton.Get()), 2);
    // Both sections store the moment of handing out, and their periods run from there.
    for (const char* key : {"Meta.QuestsRefushTime.Daily", "Meta.QuestsRefushTime.Weekly"})
        EXPECT_EQ(SaveSystem::Load(key, RealTimeTimerSaveData()).DataForSerializable, WallClock::Now())
            << key;
    // A full period is left on both: 86400 s is 24h 0m and 604800 s is 168h 0m.
    EXPECT_EQ(p->_dailySecton->_header->_time->GetText(), "new quests in 24h 0m");
    EXPECT_EQ(p->_weeklySecton->_header->_time->GetText(), "new quests in 168h 0m");

    // Within the period nothing changes, also when the popup opens again.
    CloseAll();
    // 60 s of the day remain, which the header shows as 0h 1m.
    WallClock::Advance(kDay - 60);
    p = OpenQuests();
    EXPECT_EQ(Held(c->DailyQuests), daily);
    EXPECT_EQ(p->_dailySecton->_header->_time->GetText(), "new quests in 0h 1m");

    // The end of the day: the daily section hands out anew; its completed quests are paid, not lost.
    CompleteEverything();
    // Read before reopening, since the opening replaces these daily quests and their rewards could
    // no longer be summed.
    const int paid = Rewards(c->DailyQuests);
    CloseAll();
    // 86340 + 61 = 86401 s since the first opening, one second past the day.
    WallClock::Advance(61);
    // Taken after the counters were raised, so the difference below is the payment alone.
    const int before = Coins();
    OpenQuests();
    EXPECT_EQ(Coins(), before + paid);
    EXPECT_EQ(Held(c->DailyQuests).size(), 3u);
    // The weekly quests are complete too, but stay held and unpaid until their own period ends.
    EXPECT_EQ(Held(c->WeeklyQuests), weekly) << "a week has not passed";
    EXPECT_EQ(QuestManager::QuestsData().size(), 5u);

    // The end of the week: the weekly section too.
    const int weeklyPaid = Rewards(c->WeeklyQuests);  // the new daily ones began past the counters
    CloseAll();
    // 86401 + 518400 = 604801 s, one second past the week. The daily period has run out again as
    // well, but its newer quests are not complete and add nothing to the payment.
    WallClock::Advance(6 * kDay);
    const int beforeWeek = Coins();
    OpenQuests();
    EXPECT_EQ(Coins(), beforeWeek + weeklyPaid);
    EXPECT_EQ(Held(c->WeeklyQuests).size(), 2u);
    EXPECT_EQ(QuestManager::QuestsData().size(), 5u);
}

// Replaces the shipped quests with a daily pool of two kill quests and an empty weekly one. The
// section asks for 3 quests, one more than the pool has, and with targets of 3 and 500 one quest
// can be completed while the other stays open.
class SmallPoolTest : public QuestsPopupTest {
  protected:
    void SetUp() override {
        QuestsPopupTest::SetUp();
        // The first letter of the key "Сurrency" is the Cyrillic С, so retyping it in Latin
        // letters gives a different key.
        OverrideResource("Quests/Kills3", R"({"$type": "Quest", "HeaderName": "Defeat 3 enemies",
            "CompletionType": {"$type": "GetScore", "_targetScore": 3}, "AttachedVariable": {"Key": "Enemy Kills"},
            "Reward": {"$type": "CurrencyReward", "Сurrency": "Currencies/Coins", "Count": 30}})");
        OverrideResource("Quests/Kills500", R"({"$type": "Quest", "HeaderName": "Defeat 500 enemies",
            "CompletionType": {"$type": "GetScore", "_targetScore": 500}, "AttachedVariable": {"Key": "Enemy Kills"},
            "Reward": {"$type": "CurrencyReward", "Сurrency": "Currencies/Coins", "Count": 90}})");
        OverrideResource("Configs/QuestsConfig", R"({"$type": "QuestsConfig",
            "DailyQuests": {"Quests": ["Quests/Kills3", "Quests/Kills500"], "AddedQuestCount": 3},
            "WeeklyQuests": {"Quests": [], "AddedQuestCount": 0, "RefusedTimeSeconds": 604800}})");
    }
    QuestPresentor* ViewOf(QuestsPopup* p, const std::string& name) {
        // Hidden views are passed over, so a quest that has been collected yields null.
        for (auto& v : p->_dailySecton->_questPresentors)
            if (v->GetSceneObject()->ActiveSelf() && v->Data() && v->Data()->ScriptableName == name)
                return v.Get();
        return nullptr;
    }
};

TEST_F(SmallPoolTest, ViewsShowProgressAndACompleteQuestIsCollectedOnceWithItsCoinsFlyingToTheCounter) {
    screen->OpenStartGame();
    Seconds(0.5f);
    StartGamePopup* start = Live<StartGamePopup>();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->OpenQuestButton->ActiveSelf());
    EXPECT_FALSE(start->_questsBadge->ActiveSelf());
    QuestsPopup* p;
    {
        // The capture covers just the tap and the opening, where the short pool has to be
        // reported: 3 quests wanted, 2 available.
        testsupport::LogCapture log;
        Tap(CentreOf(start, "QuestsButton"));
        Seconds(0.4f);
        p = Live<QuestsPopup>();
        ASSERT_NE(p, nullptr) << "the button opens the quests popup";
        EXPECT_NE(log.Text().find("массив квестов меньше чем количество добавляемых квестов"),
                  std::string::npos);
    }
    EXPECT_EQ(QuestManager::QuestsData().size(), 2u) << "the whole pool of 2";
    EXPECT_EQ(ActiveViews(p->_dailySecton.Get()), 2) << "the third view is hidden";
    EXPECT_EQ(ActiveViews(p->_weeklySecton.Get()), 0);
    QuestPresentor* three = ViewOf(p, "Kills3");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->_headerText->GetText(), "Defeat 3 enemies");
    EXPECT_EQ(three->pricePresentor->_countText->GetText(), "x30");
    QuestProgressBar* bar = three->_progressBar.Get();
    EXPECT_EQ(bar->_progressText->GetText(), "0/3");

    VariableTracker::AddValue("Enemy Kills", 2);
    // Tick is called by hand, so the bar can be checked without waiting for the updater.
    QuestManager::Tick(0);  // the updater's announcement
    EXPECT_EQ(bar->_progressText->GetText(), "2/3");
    EXPECT_NEAR(bar->_filling->FillAmount(), 2.0f / 3.0f, 1e-5f);
    EXPECT_FALSE(bar->_completed->ActiveSelf());
    // The handler is called directly, so the quest's own completeness check is tested and not just
    // whether the button can be tapped.
    three->EarnRewardButton();
    EXPECT_EQ(Coins(), 0) << "below its target a quest pays nothing";

    VariableTracker::AddValue("Enemy Kills", 1);
    QuestManager::Tick(0);
    EXPECT_EQ(bar->_progressText->GetText(), "Collect!");
    EXPECT_TRUE(bar->_completed->ActiveSelf());
    EXPECT_FLOAT_EQ(bar->_filling->FillAmount(), 1.0f);
    EXPECT_TRUE(start->_questsBadge->ActiveSelf()) << "the start popup's badge: a quest can be collected";
    Frames(1);
    Tap(CentreOf(p, "CollectButton"));
    EXPECT_EQ(Coins(), 30) << "the count changes at once";
    EXPECT_GE(CoinFlight::InFlight(), 3) << "coins fly to the counter";
    EXPECT_EQ(QuestManager::QuestsData().size(), 1u);
    EXPECT_EQ(ActiveViews(p->_dailySecton.Get()), 1);
    EXPECT_FALSE(start->_questsBadge->ActiveSelf());
    // The view pointer is still valid but its quest is already paid; a second payment would make
    // the count 60.
    three->EarnRewardButton();  // a stale press
    Seconds(1.0f);
    // The flying coins are only for show: landing adds nothing to the 30 already counted.
    EXPECT_EQ(CoinFlight::InFlight(), 0) << "landed and gone";
    EXPECT_EQ(Coins(), 30);
    EXPECT_EQ(start->_coinsText->GetText(), "30");

    // Escape closes it like its close button; the start popup stays and play waits.
    engine::InputInjector::KeyDown(engine::KeyCode::Escape);
    // The key stays down for one frame. That single press must close the top popup only and must
    // not also start play or open the pause popup.
    Frames(1);
    engine::InputInjector::KeyUp(engine::KeyCode::Escape);
    Seconds(0.4f);
    EXPECT_EQ(Live<QuestsPopup>(), nullptr);
    EXPECT_EQ(Live<StartGamePopup>(), start);
    EXPECT_EQ(Count("StartGame"), 0);
    EXPECT_EQ(Live<PausePopup>(), nullptr);
}

TEST_F(SmallPoolTest, ProgressBarsDivideSafelyAndEditedCountsShowAsZero) {
    QuestsPopup* p = OpenQuests();
    ASSERT_NE(p, nullptr);
    QuestProgressBar* bar = ViewOf(p, "Kills3")->_progressBar.Get();
    struct Case {
        int current, target;
        const char* text;
        float fill;
        bool done;
    } cases[] = {{3, 5, "3/5", 0.6f, false},  {5, 5, "Collect!", 1, true}, {7, 5, "Collect!", 1, true},
                 {0, 0, "Collect!", 1, true}, {-2, 5, "-2/5", 0, false},   {0, 5, "0/5", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current << "/" << c.target);
        bar->UpdateView(c.current, c.target);
        EXPECT_EQ(bar->_progressText->GetText(), c.text);
        EXPECT_FLOAT_EQ(bar->_filling->FillAmount(), c.fill);
        EXPECT_EQ(bar->_completed->ActiveSelf(), c.done);
    }
    // A start record above the counter now (edited by hand) shows 0, not a negative count.
    std::vector<QuestData> held = QuestManager::QuestsData();
    // The kill counter is 0 after the reset, so a start of 50 would give -50 of 3.
    for (QuestData& d : held) d.StartData.AddIntValue = 50;
    QuestManager::SetQuestsData(held);
    QuestManager::Tick(0);
    // The view is looked up again, so the check holds whichever view shows the quest after the
    // data was replaced.
    EXPECT_EQ(ViewOf(p, "Kills3")->_progressBar->_progressText->GetText(), "0/3");
}

class QuestsOffTest : public QuestsPopupTest {
  protected:
    void SetUp() override {
        QuestsPopupTest::SetUp();
        // Overridden before anything opens, so the start popup already finds quests switched off.
        OverrideResource("Configs/MetaGameConfig", R"({"$type": "MetaGameConfig", "_enableQuests": false})");
    }
};

TEST_F(QuestsOffTest, WithQuestsOffTheButtonIsHiddenAndNoQuestIsHandedOutOrTicked) {
    screen->OpenStartGame();
    Seconds(0.5f);
    StartGamePopup* start = Live<StartGamePopup>();
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->OpenQuestButton->ActiveSelf());
    EXPECT_TRUE(start->OpenStickyFactorButton->ActiveSelf()) << "the daily reward stays";
    EXPECT_FALSE(start->_questsBadge->ActiveSelf());
    // Asked for explicitly, to show that even a direct request leaves no updater.
    QuestsUpdater::CreateUpdater();
    EXPECT_EQ(QuestsUpdater::Instance(), nullptr);
    // A missing key shows that no quests were handed out and saved along the way.
    EXPECT_FALSE(SaveSystem::HasKey("Quests.Count"));
}

}  // namespace
