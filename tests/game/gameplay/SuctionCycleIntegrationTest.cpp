// The whole suction cycle in the shipped GameplayArena scene, driven only by the pointer a player
// uses: aim down at the props, press SUCK, wait for a capture, aim at a runner, press SHOOT; the
// runner dies from the hit and counts as a kill.
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"
#include "game/combat/Enemy.h"
#include "game/gameplay/entities/SuctionEntityEnemy.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

class SuctionCycleTest : public GameplayFixture {
  protected:
    Vector2 CentreOf(const UiRect* r) const {
        const Rect w = r->WorldRect();
        return {w.x + w.width * 0.5f, w.y + w.height * 0.5f};
    }
    void Tap(Vector2 at) {
        InputInjector::PointerDown(at);
        Frames(1);
        InputInjector::PointerUp(at);
        Frames(1);
    }
    // Drags with small steps toward where `target()` appears on screen until it sits under the
    // crosshair (or `done()` says so); returns whether it got there.
    template <class Target, class Done>
    bool AimAt(Target target, Done done, int maxFrames) {
        const Vector2 home{270, 560};
        Vector2 p = home;
        InputInjector::PointerDown(p);
        Frames(1);
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) break;
            const Vector2 cross = CrossHairHandler::Instance()->GetPosition();
            const Vector3 s = VirtualCameraUpdater::Instance()->Camera()->WorldToScreenPoint(target());
            Vector2 d = Vector2(s) - cross;
            if (s.z <= 0) d = {0, -1};
            if (glm::length(d) < 10) {
                Frames(1);  // let the smoothing settle without turning further
                continue;
            }
            p += glm::normalize(d) * 9.0f;
            if (p.x < 40 || p.x > 500 || p.y < 300 || p.y > 900) {  // keep the finger on the screen
                InputInjector::PointerUp(p);
                Frames(1);
                p = home;
                InputInjector::PointerDown(p);
            } else {
                InputInjector::PointerMove(p);
            }
            Frames(1);
        }
        InputInjector::PointerUp(p);
        Frames(1);
        return done();
    }
};

TEST_F(SuctionCycleTest, SuckAPropSwitchModeFireItIntoARunnerThatDiesAndCounts) {
    ASSERT_TRUE(SceneLoader::LoadScene("GameplayArena"));
    Frames(3);
    ASSERT_TRUE(GameStateHandler::IsPlaying());
    PlayerController* pc = FindFirst<PlayerController>();
    HUDView* hud = FindFirst<HUDView>();
    ASSERT_TRUE(pc && hud);
    SuctionWeapon* weapon = pc->Weapon();
    EXPECT_EQ(weapon->Mode, SuctionWeapon::WeaponMode::PushOut);

    // Aim at the ground among the near props, then switch to suck-in.
    std::vector<SuctionProps*> props;
    FindAll(props);
    ASSERT_FALSE(props.empty());
    SuctionProps* near = props.front();
    for (SuctionProps* p : props)
        if (p->GetTransform()->Position().z < near->GetTransform()->Position().z) near = p;
    const Vector3 propAt = near->GetTransform()->Position();
    ASSERT_TRUE(
        AimAt([&] { return propAt; }, [&] { return Vec::Distance(pc->AimPoint(), propAt) < 0.8f; }, 240));
    Tap(CentreOf(hud->_suckInButton->GetComponent<UiRect>()));
    EXPECT_EQ(weapon->Mode, SuctionWeapon::WeaponMode::SuckIn);
    for (int i = 0; i < 180 && weapon->AmmoCount() == 0; ++i) Frames(1);
    ASSERT_GE(weapon->AmmoCount(), 1) << "a prop was sucked in";
    EXPECT_EQ(SegmentLevelLogic::EnemyKills, 0);

    // Wait for a runner to come close, aim at its chest, switch to push-out: the gun fires itself.
    Enemy* runner = nullptr;
    for (int i = 0; i < 900 && !runner; ++i) {
        Frames(1);
        std::vector<Enemy*> enemies;
        SegmentLevelLogic::Instance()->CurrentSegment()->GetSceneObject()->GetComponentsInChildren(enemies);
        for (Enemy* e : enemies)
            if (e->IsAlive() && e->GetSceneObject()->Name() == "Runner" &&
                Vec::Distance(e->GetTransform()->Position(), pc->GetTransform()->Position()) < 9.0f)
                runner = e;
    }
    ASSERT_NE(runner, nullptr) << "a runner walked up";
    Ref<Enemy> target(runner);
    auto chest = [&] {
        return target ? target->GetTransform()->Position() + Vector3(0, 1.1f, 0) : Vector3(0);
    };
    auto onTarget = [&] {
        const Vector3 aim = pc->AimPoint();
        const Vector3 base = target ? target->GetTransform()->Position() : Vector3(0);
        return Vec::Distance(Vector3(aim.x, 0, aim.z), Vector3(base.x, 0, base.z)) < 0.5f;
    };
    ASSERT_TRUE(AimAt(chest, onTarget, 240));
    const int ammo = weapon->AmmoCount();
    Tap(CentreOf(hud->_pushOutModeButton->GetComponent<UiRect>()));
    EXPECT_EQ(weapon->Mode, SuctionWeapon::WeaponMode::PushOut);
    for (int i = 0; i < 120 && target && target->IsAlive(); ++i) Frames(1);
    EXPECT_LT(weapon->AmmoCount(), ammo) << "the gun fired";
    ASSERT_TRUE(target);
    EXPECT_FALSE(target->IsAlive()) << "the runner died from the hit";
    EXPECT_FALSE(target->GetComponent<SuctionEntityEnemy>()->InSuctionProcess)
        << "killed by the shot, not sucked";
    EXPECT_EQ(SegmentLevelLogic::EnemyKills, 1);
}

}  // namespace
