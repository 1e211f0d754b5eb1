// What the player sees and feels in play, with the real player, HUD, sound system and a level:
// the health on the HUD and the feedback of each strike (edge flash, buzz, "PlayerHurt"), and the
// call to load an empty gun (the suck-in button pulses, the crosshair says "Load").
#include "engine/camera/CameraBrain.h"
#include "engine/render/Camera.h"
#include "game/audio/SoundFx.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/Vibration.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/hud/PlayerHealthView.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerRotationControl.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/movement/PathProviders.h"
#include "game/persistence/VariableTracker.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

// The edge of the device: a vibration backend that counts instead of buzzing.
class CountingBuzz : public engine::Reflectable, public IVibrationBackend {
  public:
    // Reflection lets SetUp register the type, which it does before placing an instance in the
    // config.
    SS_CLASS(CountingBuzz, engine::Reflectable)
    SS_FIELDS()
    void VibratePeek() override { ++Count(); }
    // The counter is static so that a test can read it without reaching the instance held by the
    // config. It therefore survives from one test to the next, and SetUp has to zero it.
    static int& Count() {
        static int n = 0;
        return n;
    }
};

class PlayerFeedbackTest : public GameplayFixture {
  protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        engine::RegisterType<CountingBuzz>();
        auto* cam = SceneObject::Create("Main Camera");
        cam->AddComponent<Camera>();
        cam->AddComponent<CameraBrain>()->SetUpdateMethod(CameraBrain::UpdateMethod::ManualUpdate);
        cam->AddComponent<VirtualCameraUpdater>();
        auto* game = SceneObject::Create("Game");
        // The game state and the input handler exist before the player and HUD prefabs are
        // created, and the level comes last.
        game->AddComponent<GameStateHandler>();
        game->AddComponent<InputHandler>();
        Instantiate(Resources::Load<Prefab>("Prefabs/Audio/SoundSystem")->Root());
        player =
            Instantiate(Resources::Load<Prefab>("Prefabs/Player/Player")->Root())->GetComponent<Player>();
        SceneObject* hudRoot = Instantiate(Resources::Load<Prefab>("Prefabs/HUD/HUD")->Root());
        hud = hudRoot->GetComponent<HUDView>();
        health = hudRoot->GetComponent<PlayerHealthView>();
        Instantiate(Resources::Load<Prefab>("Levels/TestLevelOneSegment")->Root());
        // Two frames let the new objects start up and find each other before StartGame is raised;
        // one more lets them react to it.
        Frames(2);
        EventManager::Invoke(GameStatesEM::StartGame);
        Frames(1);
        VibrationConfig* vibration = VibrationConfig::Instance();
        ASSERT_NE(vibration, nullptr);
        vibration->Vibration.Emplace<CountingBuzz>();
        // Cleared as the last step, so a count left by an earlier test is not taken for feedback
        // in this one.
        CountingBuzz::Count() = 0;
    }
    void TearDown() override {
        // The config is shared beyond this test, so the counting backend is replaced before the
        // scene goes. The check for null matters because TearDown also runs after SetUp has
        // stopped at its assertion.
        if (VibrationConfig* v = VibrationConfig::Instance()) v->Vibration.Emplace<DesktopVibration>();
        GameplayFixture::TearDown();
    }
    // Counts the sound objects below the sound system that carry the named clip, inactive ones
    // included. It shows that a sound was started, not that anything is audible, and it is 0 when
    // there is no sound system.
    static int Playing(const std::string& clip) {
        std::vector<SoundFx*> all;
        if (SoundSystem* s = SoundPlayer::System()) s->GetComponentsInChildren(all, true);
        int n = 0;
        // Each object adds 1 or 0. The order of the conditions matters: the source and its clip
        // are tested before the name is read through them.
        for (SoundFx* fx : all)
            n += !fx->GetSceneObject()->IsDestroyRequested() && fx->AudioSource && fx->AudioSource->Clip() &&
                 fx->AudioSource->Clip()->Name() == clip;
        return n;
    }
    // A missing label gives "?", which equals no number, so the comparison fails cleanly instead
    // of reading through null.
    std::string ShownText() const { return health->_hpText ? health->_hpText->GetText() : "?"; }

    Player* player = nullptr;
    HUDView* hud = nullptr;
    PlayerHealthView* health = nullptr;
};

TEST_F(PlayerFeedbackTest, TheHealthIsShownAndEveryStrikeFlashesTheEdgesBuzzesAndSounds) {
    ASSERT_NE(health, nullptr);
    Damageable* d = player->GetDamageable();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(health->Bound(), d) << "it follows the player's own damageable";
    const int full = d->MAXHp();
    // Two strikes of 1 land before the first heal. With at least 3 points the player survives
    // both, and the rest of the checks run on a living target.
    ASSERT_GE(full, 3);
    EXPECT_EQ(health->ShownHP(), full);
    EXPECT_EQ(ShownText(), std::to_string(full));
    EXPECT_FLOAT_EQ(health->_hpFill->FillAmount(), 1.0f);
    EXPECT_EQ(health->FlashAlpha(), 0.0f);

    ASSERT_TRUE(d->TryDealDamage(1, Damageable::Team::Enemy)) << "an enemy's strike";
    // No frame runs between the strike and the checks below, so text, bar, flash, buzz and sound
    // must all respond within the damage call itself.
    EXPECT_EQ(ShownText(), std::to_string(full - 1));
    // The cast keeps the division in floats. For full = 3 the bar shows 2/3; whole numbers would
    // give 0.
    EXPECT_FLOAT_EQ(health->_hpFill->FillAmount(), static_cast<float>(full - 1) / full);
    EXPECT_GT(health->FlashAlpha(), 0.5f);
    EXPECT_EQ(CountingBuzz::Count(), 1);
    EXPECT_EQ(Playing(PlayerHealthView::HurtSound), 1);
    EXPECT_FALSE(health->_flash->BlocksRaycasts()) << "the flash never takes a tap";
    // Samples the flash in mid-fade, where it must lie between zero and its peak. The second wait
    // brings the total to 0.6 s, when it has to be gone.
    Seconds(0.2f);
    const float fading = health->FlashAlpha();
    EXPECT_GT(fading, 0.0f);
    EXPECT_LT(fading, health->_flashAlpha);
    Seconds(0.4f);
    EXPECT_EQ(health->FlashAlpha(), 0.0f) << "gone within half a second";

    // Each strike answers again; what does not hurt (a heal, a hit from the player's own team) does not.
    ASSERT_TRUE(d->TryDealDamage(1, Damageable::Team::Enemy));
    EXPECT_EQ(CountingBuzz::Count(), 2);
    // Waits out the second flash. Otherwise the zero alpha checked below could not show that the
    // heal and the friendly hit started none.
    Seconds(0.6f);
    d->Heal(1, Damageable::Team::Player);
    EXPECT_FALSE(d->TryDealDamage(1, Damageable::Team::Player));
    // Two strikes left full - 2 and the heal gave one point back. The refused hit from the
    // player's own team takes nothing off.
    EXPECT_EQ(ShownText(), std::to_string(full - 1));
    EXPECT_EQ(CountingBuzz::Count(), 2);
    EXPECT_EQ(health->FlashAlpha(), 0.0f);

    // A new attempt shows full health again.
    player->ResetHealth();
    EXPECT_EQ(ShownText(), std::to_string(full));
}

TEST_F(PlayerFeedbackTest, AnEmptyGunInPushOutModePulsesTheSuckInButtonAndSaysLoadUntilSomethingIsTaken) {
    SuctionWeapon* w = player->Weapon();
    ASSERT_NE(w, nullptr);
    // Push-out mode and an empty gun are together the condition for the hint, so both are asserted
    // before the HUD is looked at.
    ASSERT_EQ(w->Mode, SuctionWeapon::WeaponMode::PushOut) << "every level starts in push-out mode";
    ASSERT_EQ(w->AmmoCount(), 0);
    Frames(1);
    EXPECT_TRUE(hud->NeedsLoading());
    EXPECT_TRUE(hud->IsPulsing());
    ASSERT_NE(hud->_loadHint.Get(), nullptr);
    EXPECT_TRUE(hud->_loadHint->ActiveSelf());
    Text* label = hud->_loadHint->GetComponentInChildren<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "Load");
    Transform* button = hud->_suckInButton->GetTransform();
    // Both start outside the expected scales, so the first frame replaces them.
    float smallest = 10, largest = 0;
    // The beat may be at any phase, so the extremes over 60 frames are compared and not two single
    // moments.
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        smallest = std::min(smallest, button->LocalScale().x);
        largest = std::max(largest, button->LocalScale().x);
    }
    EXPECT_GT(largest - smallest, 0.05f) << "the button beats";

    // Sucking in: no hint; an item taken and back in push-out mode: none either.
    EventManager::Invoke(PlayerEnum::SwitchWeaponMode, SuctionWeapon::WeaponMode::SuckIn);
    Frames(1);
    EXPECT_FALSE(hud->IsPulsing());
    EXPECT_FALSE(hud->_loadHint->ActiveSelf());
    // The comparison is exact because the scale must be reset when the pulse stops, not left
    // wherever the last beat had taken it.
    EXPECT_EQ(button->LocalScale().x, 1.0f) << "the button rests at its own size";
    std::vector<SuctionProps*> props;
    FindAll(props);
    ASSERT_FALSE(props.empty());
    w->TrySuckItem(props.front());
    // A sucked item needs time to reach the gun. The ammo count is read after it has had a second
    // to arrive.
    Seconds(1.0f);
    ASSERT_EQ(w->AmmoCount(), 1);
    EventManager::Invoke(PlayerEnum::SwitchWeaponMode, SuctionWeapon::WeaponMode::PushOut);
    Frames(1);
    // The mode is push-out again, but one item is loaded, so half of the condition is missing.
    EXPECT_FALSE(hud->IsPulsing());
    // Fired empty again: the call comes back.
    w->TryShoot(w->GetTransform()->Position() + Vector3(0, 0, 10));
    Frames(1);
    EXPECT_EQ(w->AmmoCount(), 0);
    EXPECT_TRUE(hud->IsPulsing());
    // The gun is still empty and in push-out mode, so it is the end of the game alone that stops
    // the pulse here.
    EventManager::Invoke(GameStatesEM::EndGame);
    Frames(1);
    EXPECT_FALSE(hud->IsPulsing()) << "nothing beats on a hidden HUD";
}

TEST_F(PlayerFeedbackTest, ALevelBuiltAgainLooksTheWayItsFirstSegmentStartsNotWhereTheLastAttemptTurned) {
    PlayerController* pc = FindFirst<PlayerController>();
    ASSERT_NE(pc, nullptr);
    PlayerRotationControl* aim = pc->RotationControl();
    ASSERT_NE(aim, nullptr);
    // Taken before anything turns. The pivot is recorded relative to the player and the player in
    // world space, so turning one does not blur the check of the other.
    const Quaternion pivotHome = aim->GetTransform()->LocalRotation();
    const Quaternion rootHome = pc->GetTransform()->Rotation();
    // The last attempt turned the aim and glided the player round a bend.
    aim->SetTargetRotation(Quat::Euler(-10, 40, 0));
    // The pivot eases toward its target over the frames, so it needs time to get away from its
    // home.
    Seconds(1.0f);
    pc->GetTransform()->SetRotation(Quat::Euler(0, 70, 0));
    // Makes sure the aim really has turned. Without this the checks after Init would pass even if
    // Init did nothing.
    ASSERT_GT(Quat::Angle(aim->GetTransform()->LocalRotation(), pivotHome), 20.0f);
    // No frame follows before the checks, so Init has to set the rotations at once and not ease
    // back to them.
    pc->Init(pc->GetTransform()->Position());
    EXPECT_LT(Quat::Angle(pc->GetTransform()->Rotation(), rootHome), 0.01f);
    EXPECT_LT(Quat::Angle(aim->GetTransform()->LocalRotation(), pivotHome), 0.01f);
    EXPECT_LT(Quat::Angle(aim->StartedRotation(), pivotHome), 0.01f) << "the aim limits are around it";
    // The target has to be reset along with the pivot, or the next frames would turn the aim back
    // to where the last attempt left it.
    EXPECT_LT(Quat::Angle(aim->TargetRotation(), pivotHome), 0.01f);
}

}  // namespace

namespace {

// Uses the bare fixture and runs no frame: the enemies are measured where the prefab places them,
// before they can take a step.
class FirstSecondsTest : public GameplayFixture {};

TEST_F(FirstSecondsTest, TheFirstTutorialLeavesTimeToLoadBeforeAnyEnemyArrives) {
    auto* prefab = Resources::Load<Prefab>("Levels/Campaign/Prefabs/Tutorial-1");
    ASSERT_NE(prefab, nullptr);
    SceneObject* level = Instantiate(prefab->Root());
    auto* run = level->GetComponentInChildren<SegmentLevelLogic>();
    ASSERT_NE(run, nullptr);
    LevelSegment* first = run->StartSegment();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->PathProvider(), nullptr);
    // The start of the first segment's route serves as the player's standing place.
    const Vector3 stand = first->PathProvider()->StartPosition();
    std::vector<Enemy*> enemies;
    first->_enemiesContainer->GetSceneObject()->GetComponentsInChildren(enemies);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(enemies.empty());
    for (Enemy* e : enemies) {
        const Vector3 at = e->GetTransform()->Position();
        // This is the straight distance on the ground, with height left out. A walker that takes a
        // detour needs longer, so the time is a lower bound.
        const float walk = std::hypot(at.x - stand.x, at.z - stand.z);
        // An enemy without a walker is reckoned at 1 m/s. At that speed the 8 s limit asks for 8
        // m, and at 2 m/s for 16 m.
        const float speed = e->Walker() ? e->Walker()->Speed() : 1.0f;
        // Loading takes a tap on the swirl and about a second and a half of aiming at the floor.
        EXPECT_GE(walk / speed, 8.0f)
            << e->GetSceneObject()->Name() << " arrives after " << walk / speed << " s";
    }
}

}  // namespace

namespace {

// Only the enemy team's deaths are kills, and only hits on the enemy team sound "EnemyHit".
TEST_F(PlayerFeedbackTest, OnlyEnemiesStruckSoundEnemyHitAndOnlyTheirDeathsCountAsEnemyKills) {
    // The tracker has no entry until something is recorded, so a missing key reads as 0. Later
    // checks compare with the value taken before the strikes, since the tracker may already hold
    // kills.
    auto kills = [] {
        auto& all = VariableTracker::Datas();
        auto it = all.find(Damageable::EnemyKillsAnalyticsKey);
        return it == all.end() ? 0 : it->second.AddIntValue;
    };
    std::vector<Enemy*> enemies;
    FindAll(enemies);
    ASSERT_FALSE(enemies.empty());
    Enemy* enemy = nullptr;
    // At least 2 points are needed because the single hit in the table must sound without killing.
    // The loop does not stop at a match, so the last suitable enemy is used.
    for (Enemy* e : enemies)
        if (e->IsAlive() && e->Damagable()->HP() >= 2) enemy = e;
    ASSERT_NE(enemy, nullptr);
    Damageable* own = player->GetDamageable();
    const int before = kills();

    struct Case {
        const char* what;
        Damageable* target;
        Damageable::Team from;
        int hits, kills;  // "EnemyHit" sounds and kills it adds
    };
    for (Case c : {Case{"the player struck", own, Damageable::Team::Enemy, 0, 0},
                   Case{"an enemy struck", enemy->Damagable(), Damageable::Team::Player, 1, 0}}) {
        // Counted anew for each case, because a sound from an earlier strike may still exist. Both
        // clips are added up, so it does not matter which of the two a hit plays.
        const int sounding = Playing("EnemyHit_1") + Playing("EnemyHit_2");
        ASSERT_TRUE(c.target->TryDealDamage(1, c.from)) << c.what;
        EXPECT_EQ(Playing("EnemyHit_1") + Playing("EnemyHit_2") - sounding, c.hits) << c.what;
        EXPECT_EQ(kills() - before, c.kills) << c.what;
    }
    own->ForceKill();
    EXPECT_FALSE(own->IsAlive());
    EXPECT_EQ(kills() - before, 0) << "the player's own death is no enemy kill";
    // The damage is the health left after the hit in the table, read at the moment of the call, so
    // this one blow is just enough to kill.
    enemy->Damagable()->TryDealDamage(enemy->Damagable()->HP(), Damageable::Team::Player);
    EXPECT_EQ(kills() - before, 1);
    EXPECT_EQ(Playing("EnemyDie"), 1);
}

}  // namespace
