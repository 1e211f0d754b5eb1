// The segmented run over the shipped test levels: transitions, kills, refills, the win and the
// level bar, with the real player, HUD and enemies.
#include "engine/camera/CameraBrain.h"
#include "engine/render/Camera.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"
#include "game/gameplay/entities/SuctionEntityEnemy.h"
#include "game/gameplay/entities/SuctionPropsSpawner.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerRotationControl.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

// Each test calls Build, ends segments by removing their enemies, lets time pass with Frames or
// Seconds, then checks the recorded events. Because every entry keeps its time, tests can check
// the gaps between events as well as how often they came.
class SegmentRunTest : public GameplayFixture {
  protected:
    // Builds the world in order: camera, game state and input, player, HUD, then the level. After
    // that it hooks the event log and starts the game.
    void Build(const char* level) {
        auto* cam = SceneObject::Create("Main Camera");
        cam->AddComponent<Camera>();
        cam->AddComponent<CameraBrain>()->SetUpdateMethod(CameraBrain::UpdateMethod::ManualUpdate);
        cam->AddComponent<VirtualCameraUpdater>();
        auto* game = SceneObject::Create("Game");
        game->AddComponent<GameStateHandler>();
        game->AddComponent<InputHandler>();
        SceneObject* player = Instantiate(Resources::Load<Prefab>("Prefabs/Player/Player")->Root());
        // The enemies are real, so a mortal player could die partway through a run and spoil the
        // segment checks.
        player->GetComponent<Player>()->GetDamageable()->SetIsImmortal(true);
        hud = Instantiate(Resources::Load<Prefab>("Prefabs/HUD/HUD")->Root())->GetComponent<HUDView>();
        auto* prefab = Resources::Load<Prefab>(std::string("Levels/") + level);
        ASSERT_NE(prefab, nullptr);
        Instantiate(prefab->Root());
        Frames(2);
        run = SegmentLevelLogic::Instance();
        ASSERT_NE(run, nullptr);
        // Makes one handler per event that appends the given name and the current time. The names
        // are string literals, so the captured pointer stays valid until the entry copies it into
        // a std::string.
        auto log = [this](const char* what) {
            return EventManager::VoidHandler::FromCallable([this, what] { events.push_back({what, Now()}); });
        };
        disp.Add(EventManager::Add(LevelEnum::SegmentDone, log("done")));
        disp.Add(EventManager::Add(LevelEnum::SetNextStage, log("next")));
        disp.Add(EventManager::Add(PlayerEnum::ReachDestination, log("arrived")));
        disp.Add(EventManager::Add(MainEnumEvent::Win, log("win")));
        // Raised only after the four subscriptions, so nothing the start sets off is missing from
        // the log.
        EventManager::Invoke(GameStatesEM::StartGame);
        Frames(1);
    }
    std::vector<Enemy*> EnemiesOf(LevelSegment* s) {
        std::vector<Enemy*> out;
        s->GetSceneObject()->GetComponentsInChildren(out);
        return out;
    }
    // Kills whoever is still alive in the segment and returns how many that was. Enemies already
    // dead are skipped, so the result can be compared with the kill counter.
    int KillAll(LevelSegment* s) {
        int n = 0;
        for (Enemy* e : EnemiesOf(s))
            if (e->IsAlive()) {
                e->Damagable()->ForceKill();
                ++n;
            }
        return n;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& e : events) n += e.first == what;
        return n;
    }
    // Time of the nth event of that name, counted from zero, or -1 when there are fewer. nth drops
    // only on a matching name: with done, next, done and nth = 1, the first done lowers it to 0,
    // next leaves it alone and the second done is returned.
    double TimeOf(const std::string& what, int nth) const {
        for (auto& e : events)
            if (e.first == what && nth-- == 0) return e.second;
        return -1;
    }

    SegmentLevelLogic* run = nullptr;
    HUDView* hud = nullptr;
    LevelBarView* Bar() const { return hud->_levelBarView.Get(); }
    std::vector<std::pair<std::string, double>> events;
    EventDisposal disp;
};

TEST_F(SegmentRunTest, AThreeSegmentLevelIsWonAfterTheThirdWithTwoOneSecondTransitions) {
    Build("TestLevel");
    EXPECT_EQ(run->SegmentCount(), 3);
    EXPECT_EQ(Bar()->LitCount(), 1);
    int killed = 0;
    for (int segment = 0; segment < 3; ++segment) {
        LevelSegment* current = run->CurrentSegment();
        ASSERT_NE(current, nullptr);
        killed += KillAll(current);
        Frames(1);
        EXPECT_EQ(Count("done"), segment + 1);
        if (segment < 2) {
            EXPECT_EQ(Count("win"), 0) << "no win before the last segment";
            // A tenth of a second more than the one-second pause, so the next stage has been set
            // by the check below.
            Seconds(1.1f);
            ASSERT_EQ(Count("next"), segment + 1);
            // The tolerance is a frame and a half at 60 frames a second, 0.025 s, since events can
            // only fall on frame steps.
            EXPECT_NEAR(TimeOf("next", segment) - TimeOf("done", segment), 1.0, 1.5 / 60.0);
            EXPECT_EQ(Bar()->LitCount(), segment + 2);
            // Arrivals add up over the whole run, so pass 0 waits for the first and pass 1 for the
            // second. The limit of 600 frames turns a player who never arrives into a failure
            // instead of an endless loop.
            for (int i = 0; i < 600 && Count("arrived") <= segment; ++i) Frames(1);
            ASSERT_EQ(Count("arrived"), segment + 1) << "the player travelled to segment " << segment + 2;
        }
    }
    EXPECT_EQ(Count("win"), 1);
    EXPECT_EQ(Count("next"), 2);
    EXPECT_EQ(Bar()->LitCount(), 3) << "the winning segment lights nothing more";
    // EnemyKills is static, so this equality also needs the counter to stand at zero when the test
    // begins.
    EXPECT_EQ(SegmentLevelLogic::EnemyKills, killed);
    // Pins the level's content too: without it, a level with no enemies found would still match
    // its own count of 0.
    EXPECT_EQ(killed, 12);
}

TEST_F(SegmentRunTest, AOneSegmentLevelIsWonAtOnce) {
    Build("TestLevelOneSegment");
    KillAll(run->CurrentSegment());
    // No frame runs between the kills and these checks, so both events have to be raised within
    // the last kill itself.
    EXPECT_EQ(Count("done"), 1);
    EXPECT_EQ(Count("win"), 1);
    EXPECT_EQ(TimeOf("win", 0), TimeOf("done", 0)) << "no pause before the win";
    // Longer than the one-second transition, so a next stage set late would show up.
    Seconds(1.5f);
    EXPECT_EQ(Count("next"), 0);
}

TEST_F(SegmentRunTest, AnEmptyFloorIsRefilledAndAFullOneIsNot) {
    Build("TestLevelOneSegment");
    SuctionPropsSpawner* spawner = run->CurrentSegment()->SuctionPropsSpawner();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->Count(), 9u) << "7 small and 2 big spawn points";
    EventManager::Invoke(LevelEnum::EndPlayerItems);
    EXPECT_EQ(spawner->Count(), 9u) << "props still lie there: no refill";
    // Clearing the floor one prop after the other: the refill comes with the last one.
    auto clear = [&] {
        // A copy, because the last DestroyItem drops new props while the loop runs. Walking the
        // copy destroys only those that lay there at the start, which is why 3 remain and not 0.
        const std::vector<SuctionProps*> lying = spawner->Listed();
        for (SuctionProps* p : lying) spawner->DestroyItem(p);
    };
    clear();
    EXPECT_EQ(spawner->Count(), 3u) << "the last prop gone: 2 small and 1 big dropped at once";
    Frames(2);
    clear();
    EXPECT_EQ(spawner->Count(), 3u);
    struct Case {
        float small, big;
        size_t count;
    };
    // Fractions round up: 0.2 drops one prop and 2.5 drops three, while 0 drops none.
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0.2f, 0, 1}, Case{2.5f, 0, 3}}) {
        spawner->_additionalSmallItemsCount = c.small;
        spawner->_additionalBigItemsCount = c.big;
        // Earlier cases leave their props on the floor, so each case is measured by the
        // difference.
        const size_t before = spawner->Count();
        spawner->SpawnAdditionalItems();
        EXPECT_EQ(spawner->Count() - before, c.count) << c.small;
    }
}

// The floor emptied by the gun itself (every prop sucked in, none destroyed) is refilled once the
// last one is in the magazine.
TEST_F(SegmentRunTest, AFloorEmptiedThroughTheGunIsRefilledWithTheLastProp) {
    Build("TestLevelOneSegment");
    SuctionPropsSpawner* spawner = run->CurrentSegment()->SuctionPropsSpawner();
    ASSERT_NE(spawner, nullptr);
    SuctionWeapon* weapon = FindFirst<PlayerController>()->Weapon();
    ASSERT_NE(weapon, nullptr);
    const std::vector<SuctionProps*> lying = spawner->Listed();
    ASSERT_EQ(lying.size(), 9u);
    // Takes eight of the nine and holds the last back, so the floor is not yet empty when the
    // flights end.
    for (size_t i = 0; i + 1 < lying.size(); ++i) weapon->TrySuckItem(lying[i]);
    for (int i = 0; i < 120 && weapon->InFlight() > 0; ++i) Frames(1);
    EXPECT_EQ(spawner->Count(), 1u) << "one prop still lies there: no refill yet";
    weapon->TrySuckItem(lying.back());
    for (int i = 0; i < 120 && weapon->InFlight() > 0; ++i) Frames(1);
    ASSERT_FALSE(weapon->Items().empty());
    EXPECT_EQ(weapon->Items().back().Get(), lying.back()) << "the last one is in the magazine, not destroyed";
    EXPECT_EQ(spawner->Count(), 3u) << "the last prop taken: 2 small and 1 big dropped";
    // The three listed props must be new ones. The last prop still exists in the magazine, so
    // finding it here would mean it was never taken off the spawner's list.
    for (SuctionProps* p : spawner->Listed())
        EXPECT_TRUE(std::find(lying.begin(), lying.end(), p) == lying.end());
}

TEST_F(SegmentRunTest, BadLevelDataIsNamedWhenTheLevelLoads) {
    Build("TestLevel");
    LevelSegment* first = run->StartSegment();
    LevelSegment* second = first->NextSegments()[0].Get();
    // The untouched segment reports nothing, so the messages found below come from the damage done
    // here.
    EXPECT_EQ(second->Problems(first), "");
    std::vector<Enemy*> enemies = EnemiesOf(second);
    // Destroyed immediately because Problems is asked below without a frame in between.
    for (Enemy* e : enemies) Object::DestroyImmediate(e->GetSceneObject());
    // Gives both segments the same path object, the second fault; one call to Problems has to
    // report both.
    second->_path = first->_path;
    const std::string p = second->Problems(first);
    EXPECT_NE(p.find("no enemy"), std::string::npos) << p;
    EXPECT_NE(p.find("same object as the previous"), std::string::npos) << p;
}

TEST_F(SegmentRunTest, EnemiesOfALaterSegmentCanNeitherBeTakenNorHurtUntilItStarts) {
    Build("TestLevel");
    LevelSegment* second = run->StartSegment()->NextSegments()[0].Get();
    std::vector<Enemy*> later = EnemiesOf(second);
    ASSERT_FALSE(later.empty());
    for (Enemy* e : later) {
        // A sleeper is closed to both ways of leaving the field: the gun cannot take it, and
        // damage is refused with its hit points still full.
        EXPECT_TRUE(e->IsAsleep());
        auto* gunSide = e->GetSceneObject()->GetComponent<SuctionEntityEnemy>();
        ASSERT_NE(gunSide, nullptr);
        EXPECT_FALSE(gunSide->CanSuckIn()) << "the gun reaches 40 m: it must not take a sleeper";
        EXPECT_FALSE(e->Damagable()->TryDealDamage(1, Damageable::Team::Player));
        EXPECT_EQ(e->Damagable()->HP(), e->Damagable()->MAXHp());
    }
    KillAll(run->CurrentSegment());
    Seconds(1.1f);
    // The second segment is already current once the pause is over; the test does not wait for the
    // player to arrive, and its enemies must be awake by then.
    ASSERT_EQ(run->CurrentSegment(), second);
    for (Enemy* e : later) {
        EXPECT_FALSE(e->IsAsleep());
        EXPECT_TRUE(e->GetSceneObject()->GetComponent<SuctionEntityEnemy>()->CanSuckIn());
        EXPECT_TRUE(e->Damagable()->TryDealDamage(1, Damageable::Team::Player)) << "awake, it can be hurt";
    }
}

// However an enemy leaves the field, it leaves its segment's count: the segment ends once.
struct RemovalCase {
    const char* name;
    // A plain function pointer, so the lambdas in the case list cannot capture anything.
    void (*remove)(Enemy*);
    int kills;  // counted as a kill
};

class SegmentRemovalTest : public SegmentRunTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(SegmentRemovalTest, TheLastEnemyLeavingByAnyPathEndsTheSegmentOnce) {
    Build("TestLevel");
    LevelSegment* first = run->CurrentSegment();
    std::vector<Enemy*> enemies = EnemiesOf(first);
    // With at least two enemies, the check that one survivor keeps the segment open means
    // something.
    ASSERT_GE(enemies.size(), 2u);
    Enemy* last = enemies.back();
    enemies.pop_back();
    for (Enemy* e : enemies) e->Damagable()->ForceKill();
    Frames(1);
    EXPECT_EQ(Count("done"), 0);
    EXPECT_EQ(first->EnemyAlive(), 1);
    GetParam().remove(last);
    // Leaves time for a removal that does not take effect at once.
    Frames(2);
    EXPECT_EQ(Count("done"), 1) << GetParam().name;
    EXPECT_EQ(first->EnemyAlive(), 0);
    // The last enemy was popped from the list, so its size is the number of the others. With three
    // enemies, "died" expects 2 + 1 = 3 kills and "destroyed" expects 2 + 0 = 2.
    EXPECT_EQ(SegmentLevelLogic::EnemyKills, static_cast<int>(enemies.size()) + GetParam().kills);
    Frames(2);
    EXPECT_EQ(Count("done"), 1) << "once";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SegmentRemovalTest,
    ::testing::Values(RemovalCase{"died", [](Enemy* e) { e->Damagable()->ForceKill(); }, 1},
                      RemovalCase{"taken by the gun", [](Enemy* e) { e->Kill(false); }, 1},
                      RemovalCase{"died and its corpse gone",
                                  [](Enemy* e) {
                                      // Death and removal follow each other without a frame
                                      // between, so this one enemy leaves twice over and must
                                      // still be counted once.
                                      e->Damagable()->ForceKill();
                                      e->DoDestroy();
                                  },
                                  1},
                      RemovalCase{"gone without a death", [](Enemy* e) { e->DoDestroy(); }, 0},
                      RemovalCase{"destroyed", [](Enemy* e) { Object::Destroy(e->GetSceneObject()); }, 0}),
    [](const ::testing::TestParamInfo<RemovalCase>& i) {
        // Test names may not contain spaces, so "taken by the gun" becomes "taken_by_the_gun".
        std::string n = i.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

// Between segments the player only glides: a loaded gun in push-out mode holds its fire until the
// player has arrived, and the aim comes back to the new segment's start direction on arrival.
TEST_F(SegmentRunTest, NoShotLeavesWhileThePlayerGlidesAndTheAimRecentresOnArrival) {
    Build("TestLevel");
    PlayerController* pc = run->Controller();
    ASSERT_NE(pc, nullptr);
    SuctionWeapon* w = pc->Weapon();
    PlayerRotationControl* aim = pc->RotationControl();
    ASSERT_TRUE(w && aim);
    // Push-out mode fires by itself, so the gun is loaded in suck-in mode to keep both props in
    // the magazine.
    EventManager::Invoke(PlayerEnum::SwitchWeaponMode, SuctionWeapon::WeaponMode::SuckIn);
    const std::vector<SuctionProps*> lying = run->CurrentSegment()->SuctionPropsSpawner()->Listed();
    ASSERT_GE(lying.size(), 2u);
    w->TrySuckItem(lying[0]);
    w->TrySuckItem(lying[1]);
    Seconds(1.0f);
    ASSERT_EQ(w->AmmoCount(), 2);
    // Turns the aim 35 degrees away first; otherwise the recentring check could pass with nothing
    // having moved it.
    aim->SetTargetRotation(Quat::Euler(0, 35, 0));
    KillAll(run->CurrentSegment());
    Seconds(1.1f);
    ASSERT_EQ(Count("next"), 1);
    // Switched only once the next stage is set, so no shot before the glide can lower the count of
    // two.
    EventManager::Invoke(PlayerEnum::SwitchWeaponMode, SuctionWeapon::WeaponMode::PushOut);
    int glideFrames = 0;
    for (; glideFrames < 900 && Count("arrived") == 0; ++glideFrames) {
        Frames(1);
        // Checked again after the frame, because the gun may fire in the very frame the player
        // arrives.
        if (Count("arrived") == 0) {
            ASSERT_EQ(w->AmmoCount(), 2) << "fired while gliding, frame " << glideFrames;
        }
    }
    ASSERT_EQ(Count("arrived"), 1);
    // Shows that the no-fire check ran over a real stretch of frames and the player did not simply
    // jump to the new place.
    EXPECT_GT(glideFrames, 30) << "a real glide";
    EXPECT_LT(Quat::Angle(aim->TargetRotation(), aim->StartedRotation()), 0.5f) << "recentred";
    Seconds(1.0f);
    // The same gun in the same mode now fires, so it was the glide that held it back and not an
    // unloaded or idle weapon.
    EXPECT_LT(w->AmmoCount(), 2) << "arrived, the loaded gun fires again";
}

}  // namespace
