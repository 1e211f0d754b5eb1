// The HUD prefab: shown from start to end, mode buttons through the bus, the crosshair per mode,
// the magazine bar and the level bar.
#include "engine/ui/Button.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::FindIn;
using gameplaytest::GameplayFixture;

namespace {

// Checks the fill ratio of the progress bar by itself, then the shipped HUD prefab together with a
// player and a weapon. The HUD tests act through events, button presses and the weapon's
// FillChanged signal, and read the result from the views. SetUp leaves the game unstarted, so each
// of them sends StartGame before it expects the HUD to respond.
TEST(StepProgressBarTest, TargetIsTheRatioRoundedToTwoPlaces) {
    struct Case {
        float max, value, expected;
    };
    // 7 of 9 is 0.777 and becomes 0.78, and a maximum of 0 gives 0 where a division would have no
    // usable result. 1 of 8 is exactly 0.125, a true tie between 0.12 and 0.13, and must end at
    // 0.12.
    for (Case c : {Case{10, 3, 0.3f}, Case{9, 7, 0.78f}, Case{10, 0, 0}, Case{0, 3, 0}, Case{8, 1, 0.12f}}) {
        StepProgressBar bar;
        bar.Init(c.max, c.value);
        EXPECT_FLOAT_EQ(bar.TargetFillAmount(), c.expected) << c.value << " of " << c.max;
    }
}

class HudTest : public GameplayFixture {
  protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        StartedGameless();
        root = Instantiate(Resources::Load<Prefab>("Prefabs/HUD/HUD")->Root());
        hud = root->GetComponent<HUDView>();
        auto* go = SceneObject::Create("Player");
        weapon = go->AddComponent<SuctionWeapon>();
        auto* p = go->AddComponent<Player>();
        // The weapon is assigned before Init, so the player already has it when it is initialised.
        p->_weapon = weapon;
        p->Init();
        Frames(2);
    }
    // Unlike StartedGame of the fixture, this adds the state handler without sending StartGame, so
    // the hidden HUD can be checked first.
    void StartedGameless() { SceneObject::Create("Game")->AddComponent<GameStateHandler>(); }
    SceneObject* root = nullptr;
    HUDView* hud = nullptr;
    SuctionWeapon* weapon = nullptr;
};

TEST_F(HudTest, ShownFromStartToEndWithTheBarReset) {
    EXPECT_FALSE(hud->IsShown());
    EventManager::Invoke(GameStatesEM::StartGame);
    EXPECT_TRUE(hud->IsShown());
    LevelBarView* bar = hud->_levelBarView.Get();
    // One segment is lit before any is done, so two finished segments make three.
    EXPECT_EQ(bar->LitCount(), 1);
    EventManager::Invoke(LevelEnum::SegmentDone);
    EventManager::Invoke(LevelEnum::SegmentDone);
    EXPECT_EQ(bar->LitCount(), 3);
    EventManager::Invoke(GameStatesEM::EndGame);
    EXPECT_FALSE(hud->IsShown());
    EXPECT_EQ(bar->LitCount(), 1);
}

TEST_F(HudTest, ModeButtonsGoThroughTheBusAndTheCrosshairFollowsTheWeapon) {
    std::vector<SuctionWeapon::WeaponMode> asked;
    // Declared after the list that the handler writes to, so it is destroyed before that list at
    // the end of the test.
    EventDisposal disp;
    disp.Add(EventManager::Add<SuctionWeapon::WeaponMode>(
        PlayerEnum::SwitchWeaponMode, EventManager::Handler<SuctionWeapon::WeaponMode>::FromCallable(
                                          [&](SuctionWeapon::WeaponMode m) { asked.push_back(m); })));
    EventManager::Invoke(GameStatesEM::StartGame);
    HighlightButton* suck = hud->_suckInButton.Get();
    suck->GetButton()->Press();
    suck->GetButton()->Press();  // again: asked again
    EXPECT_EQ(asked.size(), 2u);
    // The weapon's announcement is sent by hand; the crosshair and highlight are checked against
    // it, not against the button press.
    EventManager::Invoke(PlayerEnum::WeaponModeSwitched, SuctionWeapon::WeaponMode::SuckIn);
    EXPECT_TRUE(hud->_suckInCrossHair->ActiveSelf());
    EXPECT_FALSE(hud->_shootCrossHair->ActiveSelf());
    EXPECT_TRUE(suck->IsHighlighted());
    EXPECT_FALSE(hud->_pushOutModeButton->IsHighlighted());
    hud->_pushOutModeButton->GetButton()->Press();
    EXPECT_EQ(asked.back(), SuctionWeapon::WeaponMode::PushOut);
    EXPECT_TRUE(FindIn(root, "Finger")->ActiveSelf()) << "the finger shows over the pressed button";
}

TEST_F(HudTest, TheMagazineBarFollowsFillChangedAndRereadsTheCountWhenShownAgain) {
    EventManager::Invoke(GameStatesEM::StartGame);
    StepProgressBar* bar = hud->_fillWeaponProgress.Get();
    // With a magazine of 10, a count of 3 gives 0.3.
    weapon->FillChanged.Invoke(3);
    EXPECT_FLOAT_EQ(bar->TargetFillAmount(), 0.3f);
    EventManager::Invoke(GameStatesEM::EndGame);
    // A HUD still listening would move to 0.7 here.
    weapon->FillChanged.Invoke(7);
    EXPECT_FLOAT_EQ(bar->TargetFillAmount(), 0.3f) << "hidden: not listening";
    // The counts of 3 and 7 were only announced and the weapon holds nothing, so reading it again
    // gives 0.
    EventManager::Invoke(GameStatesEM::StartGame);
    EXPECT_FLOAT_EQ(bar->TargetFillAmount(), 0.0f) << "shown again: the weapon's real count (empty)";
    Seconds(1);
}

}  // namespace
