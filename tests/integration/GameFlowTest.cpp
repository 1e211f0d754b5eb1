// The game from a fresh install to the second level, through the real loader and game scenes:
// the consent, the start popup, level 1 won by kills through the damage model, the win popup's
// coin line and Next, level 2 starting; then the saved progress read back by a second process.
#include "game/combat/Damageable.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/ui/GamePopups.h"
#include "game/ui/StickyFactorPopup.h"
#include "tests/integration/IntegrationFixture.h"
#include "tests/support/Exec.h"

using namespace engine;
using namespace game;
using integ::IntegrationFixture;

namespace {

class GameFlowTest : public IntegrationFixture {
  protected:
    // The scene root is switched after the base set-up, because the fixture names the test
    // folder's scenes and this test needs the game's own Loader and Game scenes.
    void SetUp() override {
        IntegrationFixture::SetUp();
        SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
    }
    // Searches the buttons below root by object name and gives the centre of the first match, in
    // the screen coordinates that Tap takes. The button's object must carry a UiRect. With no
    // match the failure is recorded but the test runs on, with a point at the origin.
    Vector2 CentreOf(Component* root, const char* name) {
        std::vector<Button*> buttons;
        root->GetComponentsInChildren(buttons);
        for (Button* b : buttons)
            if (b->GetSceneObject()->Name() == name) return b->GetComponent<UiRect>()->WorldRect().Center();
        ADD_FAILURE() << "no button " << name;
        return {0, 0};
    }
    static std::string RunApp(const std::string& args) {
        return sstest::Exec(std::string(SS_BUILD_DIR) + "/app/suction-strike " + args).out;
    }
};

}  // namespace

TEST_F(GameFlowTest, AFreshInstallAcceptsTheTermsWinsLevelOneAndGoesOnToLevelTwoAndTheProgressIsKept) {
    ASSERT_TRUE(SceneLoader::LoadScene("Loader"));
    LicensePopup* consent = WaitFor<LicensePopup>(1);
    ASSERT_NE(consent, nullptr) << "a fresh install asks for the terms first";
    // The popup gets time to settle before its button is measured, since the tap lands on the
    // rectangle read at that moment.
    Seconds(0.4f);
    Tap(CentreOf(consent, "AcceptButton"));
    // Waits at most 300 frames, five seconds at 60 frames a second, and stops as soon as the scene
    // changes. A timeout shows up in the assertion that follows.
    for (int i = 0; i < 300 && SceneLoader::ActiveScene()->Name() != "Game"; ++i) Frames(1);
    ASSERT_EQ(SceneLoader::ActiveScene()->Name(), "Game");

    StartGamePopup* start = WaitFor<StartGamePopup>(1);
    ASSERT_NE(start, nullptr);
    LevelsConfig* levels = LevelManager::Config();
    // Two tutorial levels are required because the second entry is compared with the current level
    // after the win.
    ASSERT_TRUE(levels && levels->Tutorial.size() >= 2);
    EXPECT_EQ(LevelManager::CurrentLevelData(), levels->Tutorial[0].Get())
        << "a fresh install starts the first tutorial";
    // The first day's reward waits: its popup opens over the start popup by itself.
    StickyFactorPopup* daily = WaitFor<StickyFactorPopup>(1);
    ASSERT_NE(daily, nullptr) << "a fresh install offers day 1";
    Seconds(0.4f);
    ASSERT_NE(daily->_collectText.Get(), nullptr);
    EXPECT_EQ(daily->_collectText->GetText(), "collect!");
    // One button does both jobs: the first tap collects and turns its text from "collect!" to
    // "close", the second closes the popup.
    Tap(CentreOf(daily, "CollectButton"));
    Frames(2);
    EXPECT_EQ(Resources::Load<Currency>("Currencies/Coins")->Count(), 50) << "day 1 pays 50";
    EXPECT_EQ(daily->_collectText->GetText(), "close");
    Tap(CentreOf(daily, "CollectButton"));
    Seconds(0.4f);
    // Live passes over popups that are closing or due for destruction, so null here means that
    // none is still open.
    EXPECT_EQ(Live<StickyFactorPopup>(), nullptr);
    EXPECT_EQ(Live<StartGamePopup>(), start) << "the start popup stays and play waits for it";
    EXPECT_FALSE(GameStateHandler::Instance()->IsStarted());
    Tap(CentreOf(start, "PlayButton"));
    Seconds(0.4f);
    ASSERT_TRUE(GameStateHandler::Instance()->IsStarted());
    // The tutorial prompt is optional here, so its absence is no failure.
    if (Live<TutorialPopup>()) {  // the first tap after the prompt has faded in goes on
        Seconds(0.4f);
        Tap({270, 300});
        Seconds(0.4f);
    }
    EXPECT_FALSE(GameStateHandler::Instance()->IsPaused());

    // Every enemy of each segment in turn is struck down through the damage model.
    int struck = 0;
    WinPopup* win = nullptr;
    // The assignment inside the condition keeps the popup for use after the loop. The limit of 200
    // steps at 0.25 seconds gives the level 50 seconds to be won, so a level that never ends fails
    // the test and doesn't hang it.
    for (int step = 0; step < 200 && !(win = Live<WinPopup>()); ++step) {
        // The level logic and its segment are read afresh in each step, as the current segment
        // changes while the level advances.
        SegmentLevelLogic* run = SegmentLevelLogic::Instance();
        ASSERT_NE(run, nullptr);
        LevelSegment* segment = run->CurrentSegment();
        if (segment && segment->IsInitialised() && segment->_enemiesContainer) {
            std::vector<Damageable*> enemies;
            segment->_enemiesContainer->GetSceneObject()->GetComponentsInChildren(enemies);
            // Each blow equals the enemy's remaining health. It is counted only when TryDealDamage
            // accepts it, so a refused blow doesn't upset the comparison with EnemyKills, and that
            // enemy is tried again in the next step if still alive.
            for (Damageable* d : enemies)
                if (d->IsAlive() && d->CurrentTeam() == Damageable::Team::Enemy &&
                    d->TryDealDamage(d->HP(), Damageable::Team::Player))
                    ++struck;
        }
        Seconds(0.25f);
    }
    ASSERT_NE(win, nullptr) << "the last segment's end wins the level";
    EXPECT_EQ(SegmentLevelLogic::EnemyKills, struck) << "every enemy struck down counts once";
    EXPECT_GE(struck, 1);
    const std::string coins = std::to_string(struck * 10);
    Seconds(0.4f);
    std::vector<Text*> texts;
    win->GetComponentsInChildren(texts, true);
    bool coinLine = false;
    // The whole text must match: seven kills need "7 x 10 = 70".
    for (Text* t : texts) coinLine |= t->GetText() == std::to_string(struck) + " x 10 = " + coins;
    EXPECT_TRUE(coinLine) << "kills x coins per kill = total";
    Tap(CentreOf(win, "NextButton"));

    StartGamePopup* next = WaitFor<StartGamePopup>(2);
    ASSERT_NE(next, nullptr) << "the next level's start popup";
    EXPECT_EQ(LevelManager::CurrentLevelData(), levels->Tutorial[1].Get());
    EXPECT_EQ(LevelManager::LevelIndex(), 1);
    EXPECT_FALSE(GameStateHandler::Instance()->IsStarted());

    // A second process reads what this one saved.
    Stop();
    const std::string saves = RunApp("--list-saves --data-dir " + dataDir.string());
    Start(seed);
    // Kills pay 10 each on top of the 50 from day 1, so seven kills give 120. The string is a
    // named variable because the list below holds only a pointer to its characters.
    const std::string coinsLine = "Currency.Coins (int) = " + std::to_string(struck * 10 + 50);
    for (const char* line :
         {"LicenseAccept (int) = 1", "LevelIndex (int) = 1", "RealLevelIndex (int) = 1", coinsLine.c_str(),
          "Meta.Daily.CanTake (int) = 0", "Meta.Daily.LEarnCount (int) = 1", "PlaysCount (text) = 2",
          "WinsCount (text) = 1", "LEVELNUM (text) = 2"})
        EXPECT_NE(saves.find(line), std::string::npos) << line << "\n" << saves;
}
