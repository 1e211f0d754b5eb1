// A kill quest completed by playing: handed out by the quests popup of the real game scene, its
// progress counted from the kills of the damage model through the tracked "Enemy Kills", collected
// from the next start popup by a tap, and paid once.
#include "game/combat/Damageable.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/meta/Quests.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"
#include "game/ui/QuestsPopup.h"
#include "game/ui/StickyFactorPopup.h"
#include "tests/integration/IntegrationFixture.h"

using namespace engine;
using namespace game;
using integ::IntegrationFixture;

namespace {

class QuestPlayTest : public IntegrationFixture {
  protected:
    // The resources are overridden before the updater is created and before a scene loads, so the
    // quests are handed out from this configuration.
    void SetUp() override {
        IntegrationFixture::SetUp();
        SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
        // A target of 1 lets a single kill complete the quest, whatever the level's enemy count.
        // The lifetime of 86400 seconds is one day, far longer than the run.
        OverrideResource("Quests/KillOne", R"({"$type": "Quest", "HeaderName": "Defeat an enemy",
            "CompletionType": {"$type": "GetScore", "_targetScore": 1}, "AttachedVariable": {"Key": "Enemy Kills"},
            "Reward": {"$type": "CurrencyReward", "Сurrency": "Currencies/Coins", "Count": 30},
            "LifeTime": {"$type": "RealTime", "Seconds": 86400}})");
        // One daily quest is added from a list of one and no weekly quest, so the quest data holds
        // exactly one entry and index 0 is known to be KillOne.
        OverrideResource("Configs/QuestsConfig", R"({"$type": "QuestsConfig",
            "DailyQuests": {"Quests": ["Quests/KillOne"], "AddedQuestCount": 1},
            "WeeklyQuests": {"Quests": [], "AddedQuestCount": 0}})");
    }
    // Waits first and measures afterwards, so the tap hits the button's final place. The first
    // button with the name is tapped; if none has it, a failure is recorded and no tap is sent.
    void TapButton(Component* root, const char* name) {
        Seconds(0.4f);  // settled where it stands
        std::vector<Button*> buttons;
        root->GetComponentsInChildren(buttons);
        for (Button* b : buttons)
            if (b->GetSceneObject()->Name() == name)
                return Tap(b->GetComponent<UiRect>()->WorldRect().Center());
        ADD_FAILURE() << "no button " << name;
    }
    static int Coins() { return Resources::Load<Currency>("Currencies/Coins")->Count(); }
};

}  // namespace

TEST_F(QuestPlayTest, AKillQuestCompletedByPlayingIsCollectedFromTheNextStartPopupAndPaysOnce) {
    QuestsUpdater::CreateUpdater();  // as the game's start-up does
    // Held through a Ref and not a raw pointer, so that the check after the scene change can tell
    // whether the object still exists.
    Ref<QuestsUpdater> updater(QuestsUpdater::Instance());
    ASSERT_TRUE(updater);
    ASSERT_TRUE(SceneLoader::LoadScene("Loader"));
    LicensePopup* consent = WaitFor<LicensePopup>(1);
    ASSERT_NE(consent, nullptr);
    TapButton(consent, "AcceptButton");
    for (int i = 0; i < 300 && SceneLoader::ActiveScene()->Name() != "Game"; ++i) Frames(1);
    ASSERT_EQ(SceneLoader::ActiveScene()->Name(), "Game");
    EXPECT_TRUE(updater) << "the updater is kept across scene loads";

    StartGamePopup* start = WaitFor<StartGamePopup>(1);
    ASSERT_NE(start, nullptr);
    StickyFactorPopup* daily = WaitFor<StickyFactorPopup>(1);
    ASSERT_NE(daily, nullptr);
    // The first tap collects the day's 50 coins and the second, on the same button, closes the
    // popup so that the start popup can be used.
    TapButton(daily, "CollectButton");
    TapButton(daily, "CollectButton");
    Seconds(0.4f);
    ASSERT_EQ(Coins(), 50);

    TapButton(start, "QuestsButton");
    QuestsPopup* quests = WaitFor<QuestsPopup>(1);
    ASSERT_NE(quests, nullptr);
    ASSERT_EQ(QuestManager::QuestsData().size(), 1u);
    // The progress is read before play starts, which proves that the later completion comes from
    // this level's kills.
    EXPECT_EQ(quests->_dailySecton->_questPresentors[0]->_progressBar->_progressText->GetText(), "0/1");
    TapButton(quests, "CloseButton");
    Seconds(0.4f);
    EXPECT_EQ(Live<QuestsPopup>(), nullptr);
    // Opening and closing the quests must leave the level waiting for the play button.
    EXPECT_FALSE(GameStateHandler::Instance()->IsStarted());
    TapButton(start, "PlayButton");
    Seconds(0.4f);
    ASSERT_TRUE(GameStateHandler::Instance()->IsStarted());
    if (Live<TutorialPopup>()) {
        Seconds(0.4f);
        Tap({270, 300});
        Seconds(0.4f);
    }

    int struck = 0;
    WinPopup* win = nullptr;
    // Checks for the win popup before each quarter second of play, for at most 200 steps or 50
    // seconds. Living enemies of the current segment are struck for their full remaining health,
    // and only accepted blows add to the count used in the coin sum.
    for (int step = 0; step < 200 && !(win = Live<WinPopup>()); ++step) {
        SegmentLevelLogic* run = SegmentLevelLogic::Instance();
        ASSERT_NE(run, nullptr);
        LevelSegment* segment = run->CurrentSegment();
        if (segment && segment->IsInitialised() && segment->_enemiesContainer) {
            std::vector<Damageable*> enemies;
            segment->_enemiesContainer->GetSceneObject()->GetComponentsInChildren(enemies);
            for (Damageable* d : enemies)
                if (d->IsAlive() && d->CurrentTeam() == Damageable::Team::Enemy &&
                    d->TryDealDamage(d->HP(), Damageable::Team::Player))
                    ++struck;
        }
        Seconds(0.25f);
    }
    ASSERT_NE(win, nullptr);
    ASSERT_GE(struck, 1);
    // Checked while the win popup is still up, so completion doesn't depend on loading the next
    // level.
    EXPECT_TRUE(QuestManager::QuestsData()[0].IsCompleted()) << "the kills reached the quest";
    TapButton(win, "NextButton");

    StartGamePopup* next = WaitFor<StartGamePopup>(2);
    ASSERT_NE(next, nullptr);
    Seconds(0.4f);
    EXPECT_TRUE(next->_questsBadge->ActiveInHierarchy()) << "a quest can be collected";
    // Coins so far are day 1's 50 plus 10 a kill: with four kills 90 here, and 120 once the quest
    // has paid its 30.
    const int before = Coins();
    EXPECT_EQ(before, 50 + struck * 10);
    TapButton(next, "QuestsButton");
    // The earlier quests popup was closed, so the pointer is taken again from the new one.
    quests = WaitFor<QuestsPopup>(1);
    ASSERT_NE(quests, nullptr);
    QuestPresentor* view = quests->_dailySecton->_questPresentors[0].Get();
    EXPECT_EQ(view->_progressBar->_progressText->GetText(), "Collect!");
    TapButton(quests, "CollectButton");
    EXPECT_EQ(Coins(), before + 30);
    // The handler is called directly, so this check doesn't depend on the button still being there
    // to tap after the first collection.
    view->EarnRewardButton();  // pressed again: nothing more
    EXPECT_EQ(Coins(), before + 30);
    TapButton(quests, "CloseButton");
    // The start popup below must have caught up by now: its badge gone and its coin text showing
    // the paid total.
    Seconds(1.0f);
    EXPECT_FALSE(next->_questsBadge->ActiveInHierarchy());
    EXPECT_EQ(next->_coinsText->GetText(), std::to_string(before + 30));
    // The fallback of -1 tells a missing key from a stored zero, so this passes only if an empty
    // quest list was really saved.
    EXPECT_EQ(SaveSystem::Load<int32_t>("Quests.Count", -1), 0);
    EXPECT_EQ(SaveSystem::Load<int32_t>("Currency.Coins", -1), before + 30);
}
