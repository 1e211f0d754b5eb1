// The game's popups: the win popup's coin line and automatic exit, the pause popup's resume and
// home, the settings switches reaching the sound player, the tutorial's two pause requests and
// the consent popup.
#include "engine/app/Application.h"
#include "game/audio/SoundPlayer.h"
#include "game/flow/GameLogic.h"
#include "game/flow/GlobalParameters.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"
#include "tests/game/ui/PopupTestSupport.h"

using namespace engine;
using namespace game;

namespace {

class GamePopupsTest : public popuptest::PopupFixture {
  protected:
    void SetUp() override {
        PopupFixture::SetUp();
        handler = SceneObject::Create("State")->AddComponent<GameStateHandler>();
        // The loop's pause toggling, without a level.
        _pause.Add(EventManager::Add(MainEnumEvent::Pause,
                                     Delegate<void()>::FromCallable([this] { handler->SetPause(true); })));
    }
    void TearDown() override {
        _pause.Dispose();
        Application::ResetForTests();
        PopupFixture::TearDown();
    }
    WinPopup* OpenWin(int reward, bool autoExit) {
        CurrencyReward r(Resources::Load<Currency>("Currencies/Coins"), reward);
        screen->OpenPopup<WinPopup>(
            "WinPopup",
            [r, autoExit](WinPopup* p) mutable {
                p->_needExitTime = autoExit;
                p->_exitTime = 2;
                p->Initialize(&r);
            },
            nullptr, true);
        Frames(1);
        return Live<WinPopup>();
    }
    GameStateHandler* handler = nullptr;

  private:
    EventDisposal _pause;
};

}  // namespace

TEST_F(GamePopupsTest, TheWinPopupShowsKillsTimesThePerKillAmountAndTheRewardWithoutPayingIt) {
    SegmentLevelLogic::EnemyKills = 7;
    CurrencyConfig::Instance()->CurrencyForKillEnemy = 5;
    Currency* coins = Resources::Load<Currency>("Currencies/Coins");
    coins->SetCount(35);
    WinPopup* p = OpenWin(35, false);
    ASSERT_NE(p, nullptr);
    std::vector<Text*> texts;
    p->GetComponentsInChildren(texts, true);
    bool found = false;
    for (Text* t : texts) found |= t->GetText() == "7 x 5 = 35";
    EXPECT_TRUE(found) << "the coin line reads 7 x 5 = 35";
    EXPECT_EQ(coins->Count(), 35) << "shown, not paid again";
}

TEST_F(GamePopupsTest, TheAutomaticExitGoesOnOnceInRealTimeAndARestartJustBeforeItWins) {
    Time::SetTimeScale(0);  // the game stands still; the popup's clock does not
    WinPopup* p = OpenWin(10, true);
    ASSERT_NE(p, nullptr);
    Seconds(1.9f);
    EXPECT_EQ(Count("NextLevel"), 0);
    Seconds(0.3f);
    EXPECT_EQ(Count("NextLevel"), 1);
    EXPECT_EQ(GlobalParameters::DoubleLevelNumber(), 2.0);
    Seconds(3);
    EXPECT_EQ(Count("NextLevel"), 1);

    p = OpenWin(10, true);
    Seconds(1.9f);
    p->RestartLevel();
    Seconds(1);
    EXPECT_EQ(Count("NextLevel"), 1);
    EXPECT_EQ(Count("Restart"), 1);
    EXPECT_EQ(GlobalParameters::DoubleLevelNumber(), 2.0);
}

// The lose popup's automatic exit restarts the level once, on the popup's real-time clock (the
// game stands still), and closes the popup; a tap on Restart just before it wins; with the exit
// off the popup waits.
TEST_F(GamePopupsTest, TheLosePopupRestartsByItselfOnceInRealTimeAndATapJustBeforeItWins) {
    Time::SetTimeScale(0);
    auto open = [this](bool autoExit) {
        screen->OpenPopup<LosePopup>(
            "LosePopup",
            [autoExit](LosePopup* p) {
                p->_needExitTime = autoExit;
                p->_exitTime = 2;
            },
            nullptr, true);
        Frames(1);
        return Live<LosePopup>();
    };
    ASSERT_NE(open(true), nullptr);
    Seconds(1.9f);
    EXPECT_EQ(Count("Restart"), 0);
    Seconds(0.3f);
    EXPECT_EQ(Count("Restart"), 1);
    Seconds(1);
    EXPECT_EQ(Live<LosePopup>(), nullptr) << "closed by its exit";
    Seconds(3);
    EXPECT_EQ(Count("Restart"), 1);

    LosePopup* p = open(true);
    ASSERT_NE(p, nullptr);
    Seconds(1.9f);
    p->RestartLevel();
    Seconds(1.5f);
    EXPECT_EQ(Count("Restart"), 2) << "the tap's restart only";

    ASSERT_NE(open(false), nullptr);
    Seconds(4);
    EXPECT_EQ(Count("Restart"), 2);
    EXPECT_NE(Live<LosePopup>(), nullptr) << "without the exit it waits for a tap";
}

TEST_F(GamePopupsTest, ResumeUndoesTheOpeningPauseAndClicksTwiceHomeRestartsUnpaused) {
    EventManager::Invoke(MainEnumEvent::Pause);  // what the opening control asks
    screen->OpenPopup<PausePopup>("PausePopup", nullptr, nullptr, true);
    Frames(1);
    Seconds(1);
    // The opening click's object is removed in game time, which stands still under the pause.
    const int before = SoundsPlaying("Click");
    Live<PausePopup>()->Resume();
    EXPECT_EQ(SoundsPlaying("Click") - before, 2) << "its own click and the closing one";
    EXPECT_FALSE(handler->IsPaused());

    // Home restarts the level; the paused flag would survive the restart and leave the next level
    // without input, so Home unpauses first.
    EventManager::Invoke(MainEnumEvent::Pause);
    screen->OpenPopup<PausePopup>("PausePopup", nullptr, nullptr, true);
    Frames(1);
    Seconds(0.5f);
    Live<PausePopup>()->Home();
    EXPECT_EQ(Count("Restart"), 1);
    EXPECT_FALSE(handler->IsPaused());
}

TEST_F(GamePopupsTest, EscapeDuringPlayPausesOnceAndOpensThePausePopupAndASecondOneResumes) {
    handler->SetIsStarted(true);
    InputInjector::KeyDown(KeyCode::Escape);
    Frames(1);
    InputInjector::KeyUp(KeyCode::Escape);
    Frames(2);
    EXPECT_TRUE(handler->IsPaused());
    EXPECT_NE(Live<PausePopup>(), nullptr);
    EXPECT_EQ(screen->CurrentPopupsP().size(), 1u);
    InputInjector::KeyDown(KeyCode::Escape);  // a second press closes the popup as Resume does
    Frames(1);
    InputInjector::KeyUp(KeyCode::Escape);
    Frames(1);
    EXPECT_FALSE(handler->IsPaused());
    EXPECT_TRUE(screen->CurrentPopupsP().empty());
    Seconds(1);
    EXPECT_EQ(Live<PausePopup>(), nullptr);
    // Escape over another popup (the settings) neither pauses nor closes it.
    screen->OpenPopup<SettingsPopup>("SettingsPopup", nullptr, nullptr, false);
    Frames(2);
    InputInjector::KeyDown(KeyCode::Escape);
    Frames(1);
    InputInjector::KeyUp(KeyCode::Escape);
    Frames(2);
    EXPECT_FALSE(handler->IsPaused());
    EXPECT_EQ(Live<PausePopup>(), nullptr);
    EXPECT_NE(Live<SettingsPopup>(), nullptr);
}

TEST_F(GamePopupsTest, TheSettingsSwitchesStartOnAndTurnTheSoundPlayerOffAndOn) {
    screen->OpenPopup<SettingsPopup>("SettingsPopup", nullptr, nullptr, false);
    Frames(2);
    SettingsPopup* p = Live<SettingsPopup>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->_soundToggle->IsOn());
    EXPECT_TRUE(p->_musicToggle->IsOn());
    EXPECT_EQ(p->_buildVersionText->GetText(), "Build version: " + Application::Version());
    EXPECT_FALSE(p->_bundleVersionText->GetSceneObject()->ActiveSelf());
    // What a switch shows: "ON" while on; off, the on-look and its label go together ("ONOFF" once).
    auto shownOn = [](Toggle* t) {
        Text* label = t->GetGraphic()->GetSceneObject()->GetComponentInChildren<Text>();
        return label && label->GetText() == "ON" && label->Tint().a > 0.5f &&
               t->GetGraphic()->Tint().a > 0.5f;
    };
    EXPECT_TRUE(shownOn(p->_soundToggle.Get()));
    p->_soundToggle->SetIsOn(false);
    p->_musicToggle->SetIsOn(false);
    EXPECT_FALSE(shownOn(p->_soundToggle.Get()));
    {
        std::vector<Text*> labels;
        p->_soundToggle->GetSceneObject()->GetComponentsInChildren(labels);
        std::string visible;
        for (Text* t : labels)
            if (t->Tint().a > 0.5f) visible += t->GetText();
        EXPECT_EQ(visible, "OFF");
    }
    EXPECT_EQ(SaveSystem::Load<int32_t>("SoundState", -1), 0);
    EXPECT_EQ(SaveSystem::Load<int32_t>("MusicState", -1), 0);
    EXPECT_FALSE(SoundPlayer::SoundEnabled()) << "turning sound off is heard";
    EXPECT_FALSE(SoundPlayer::MusicEnabled());
    p->_soundToggle->SetIsOn(true);
    EXPECT_TRUE(SoundPlayer::SoundEnabled());
    p->UpdateMusic();
    EXPECT_FALSE(p->_musicToggle->IsOn());
    // The camera shake switch: on at first, saved at once, read back when the popup opens again.
    ASSERT_TRUE(p->_shakeToggle);
    EXPECT_TRUE(p->_shakeToggle->IsOn());
    p->_shakeToggle->SetIsOn(false);
    EXPECT_EQ(SaveSystem::Load<int32_t>("CameraShakeState", -1), 0);
    p->_shakeToggle->SetIsOnWithoutNotify(true);
    p->UpdateShake();
    EXPECT_FALSE(p->_shakeToggle->IsOn());
}

TEST_F(GamePopupsTest, TheTutorialPausesWhenItsPromptHasFadedInAndResumesAtTheFirstTap) {
    int pauses = 0;
    EventDisposal d;
    d.Add(EventManager::Add(MainEnumEvent::Pause, Delegate<void()>::FromCallable([&pauses] { ++pauses; })));
    screen->OpenPopup<TutorialPopup>("TutorialPopup", nullptr, nullptr, true);
    Frames(2);
    TutorialPopup* p = Live<TutorialPopup>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsStarted);
    Seconds(0.5f);
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(handler->IsPaused());
    Tap({270, 300});
    EXPECT_EQ(pauses, 2);
    EXPECT_FALSE(handler->IsPaused());
    Seconds(0.5f);
    EXPECT_EQ(Live<TutorialPopup>(), nullptr);
}

// The terms link leads where the designer's TermsConfig says, and the popup shows that address
// under it; with no address set the popup shows neither link nor address (no dead link).
TEST_F(GamePopupsTest, TheConsentPopupLinksAndShowsTheConfiguredTermsAddressOrNoLinkWithoutOne) {
    TermsConfig* terms = TermsConfig::Instance();
    ASSERT_NE(terms, nullptr);
    const std::string shipped = terms->Url;
    EXPECT_EQ(shipped.rfind("https://", 0), 0u) << "the shipped configuration names a web page";
    struct Case {
        std::string url, shown;
        bool link;
    };
    for (const Case& c :
         {Case{shipped, shipped.substr(8), true},
          Case{"https://example.org/legal/terms", "example.org/legal/terms", true}, Case{"", "", false}}) {
        terms->Url = c.url;
        screen->OpenPopup<LicensePopup>("LicensePopup", nullptr, nullptr, true);
        Frames(2);
        LicensePopup* p = Live<LicensePopup>();
        ASSERT_NE(p, nullptr) << c.url;
        EXPECT_EQ(p->URL, c.url);
        ASSERT_TRUE(p->_linkButton && p->_addressText) << "the prefab wires both";
        EXPECT_EQ(p->_linkButton->ActiveSelf(), c.link) << c.url;
        EXPECT_EQ(p->_addressText->GetSceneObject()->ActiveSelf(), c.link) << c.url;
        EXPECT_EQ(p->_addressText->GetText(), c.shown) << c.url;
        screen->CloseCurrentFast();
        Frames(2);
        EXPECT_EQ(Live<LicensePopup>(), nullptr);
    }
    terms->Url = shipped;
}

TEST_F(GamePopupsTest, TheConsentPopupOpensOnlyWebAddressesSavesTheAcceptanceAndItsExitQuits) {
    std::vector<std::string> opened;
    Application::SetUrlOpener([&opened](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    screen->OpenPopup<LicensePopup>("LicensePopup", nullptr, nullptr, true);
    Frames(2);
    LicensePopup* p = Live<LicensePopup>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->URL.rfind("https://", 0), 0u);
    p->OpenURL();
    p->URL = "file:///etc/passwd";
    p->OpenURL();
    EXPECT_EQ(opened.size(), 1u) << "only http and https reach the browser";
    EXPECT_FALSE(Application::IsQuitRequested());
    p->Exit();
    EXPECT_TRUE(Application::IsQuitRequested());
    p->Accept();
    EXPECT_EQ(SaveSystem::Load<int32_t>("LicenseAccept", 0), 1);
    Seconds(0.5f);
    EXPECT_EQ(Live<LicensePopup>(), nullptr);
}
