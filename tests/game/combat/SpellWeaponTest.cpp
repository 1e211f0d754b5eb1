// Spell weapons and projectiles with the shipped orb: aiming at the nearest opponent inside the
// firing box, ammunition, the team rule on contact, one hit effect, pooling, and a cleared level
// taking every projectile and effect back.
#include <cmath>
#include <functional>

#include "CombatFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/AIConfig.h"
#include "game/combat/SpellWeapon.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"

using namespace engine;
using namespace game;
using Team = Damageable::Team;

namespace {

// Each test starts with a fresh scene, an Enemy caster at the origin and the configured ranged
// spell with its stats set to known values. A test places targets through Body, gets a weapon from
// Weapon, lets time pass and reads the recorders counts and shots.
class SpellWeaponTest : public combattest::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        SceneLoader::CreateScene("Spells");
        AIConfig* config = AIConfig::Instance();
        ASSERT_NE(config, nullptr);
        spell = config->RangeEnemySpell();
        ASSERT_NE(spell.Data(), nullptr) << "AIConfig carries the ranged enemies' spell";
        // This pointer leads into the spell's own data, so a later stats->Set call in a test
        // changes the spell that Weapon passes to Init.
        stats = &dynamic_cast<SimpleSpellData*>(spell.MutableData())->MutableStats();
        // The timings in the tests rest on these values: a shot falls due every 0.5 s, and an orb
        // covers 10 m in a second.
        stats->SetShotDelay(0.5f);
        stats->SetShotSpeed(10);
        stats->SetDistance({20, 20});
        owner = Body("Caster", Team::Enemy, {0, 0, 0}, 2);
    }

    // A damageable with a body the orbs can touch (a kinematic capsule, as enemies and the player have).
    Damageable* Body(const std::string& name, Team team, Vector3 at, int hp) {
        SceneObject* go = SceneObject::Create(name);
        // The object stays inactive while it is assembled, so its team, hit points and capsule are
        // in place before it is activated.
        go->SetActive(false);
        go->GetTransform()->SetPosition(at);
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* capsule = go->AddComponent<CapsuleCollider>();
        // The position marks the feet. Raising the capsule's centre by 0.9 m puts its middle near
        // the height at which the orbs fly.
        capsule->SetCenter({0, 0.9f, 0});
        auto* d = go->AddComponent<Damageable>();
        d->SetTeamField(team);
        d->SetMAXHp(hp);
        go->SetActive(true);
        return d;
    }

    // The shipped weapon template, held at chest height by the owner.
    SimpleProjectileWeapon* Weapon(bool start = true) {
        const SceneObject* prefab = spell.Data()->WeaponBasePrefab();
        EXPECT_NE(prefab, nullptr);
        // The instance is parented to the current owner, so a test that wants another caster must
        // assign owner before calling this method.
        auto* w = Instantiate(prefab, owner->GetTransform())->GetComponent<SimpleProjectileWeapon>();
        EXPECT_NE(w, nullptr);
        w->Init(owner, spell);
        // A second weapon in one test starts with an empty count list, but shots keeps running; a
        // test that needs it from zero resets it itself.
        counts.clear();
        // The listeners go on before OnStartUse because that call already raises the first count
        // change, which the tests expect as the first entry in counts.
        w->OnBulletCountChange.Add(Delegate<void(int)>::FromCallable([this](int v) { counts.push_back(v); }));
        w->OnShot.Add(Delegate<void()>::FromCallable([this] { ++shots; }));
        if (start) {
            w->OnStartUse();
            w->StartShot();
        }
        return w;
    }

    // Idle orbs waiting in the pool are not counted, because FindAll is called here without the
    // flag that includes inactive objects.
    static int Flying() {
        std::vector<SimpleProjectile*> all;
        FindAll(all);
        return static_cast<int>(all.size());
    }

    SpellData spell;
    StatBase* stats = nullptr;
    Damageable* owner = nullptr;
    std::vector<int> counts;
    int shots = 0;
};

}  // namespace

TEST_F(SpellWeaponTest, NoOpponentInTheBoxFiresNothingAndSpendsNothing) {
    spell.SetIsInfinityAmmo(false);
    stats->SetBulletCount(3);
    // With the weapon 0.45 m ahead of the caster the box ends at z = 10.45, so a target at z = 11
    // is just outside it.
    Damageable* far = Body("Far", Team::Player, {0, 0, 11}, 5);  // the box reaches 10 m ahead of the weapon
    SimpleProjectileWeapon* w = Weapon();
    // Three seconds hold six shot delays, so a missing shot comes from the missing target and not
    // from waiting.
    Seconds(3);
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(w->BulletCount(), 3);
    EXPECT_EQ(counts, std::vector<int>{3}) << "only the start of use set the count";
    EXPECT_EQ(Flying(), 0);
    EXPECT_EQ(far->HP(), 5);

    // Straight above the weapon there is no way to fly: still no shot, and no NaN anywhere.
    far->GetTransform()->SetPosition({0, 8, 0.45f});  // the weapon is held 0.45 m ahead
    Seconds(2);
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(w->CurrentTarget(), nullptr);
    // Seen from the weapon the target has no horizontal offset. Normalising such a zero vector
    // would divide by zero, hence the check that every component is finite.
    const Vector3 d = w->LastDirection();
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    EXPECT_EQ(w->BulletCount(), 3);
}

TEST_F(SpellWeaponTest, AimsAtTheNearestLivingOpponentByTheTeamRule) {
    Body("OwnTeam", Team::Enemy, {1, 0, 1}, 5);
    Damageable* dead = Body("Dead", Team::Player, {0, 0, 2}, 1);
    // One point of damage uses up its single hit point. At 2 m it would otherwise be the closest
    // Player, so picking it would show that the dead are not skipped.
    dead->DealDamage(1, Team::Neitral);
    ASSERT_FALSE(dead->IsAlive());
    Damageable* near = Body("Near", Team::Player, {-3, 0, 3.45f}, 5);  // 3 m left, 3 m ahead of the weapon
    Body("Farther", Team::Player, {0, 0, 6}, 5);
    Body("Outside", Team::Player, {0, 0, 11}, 5);
    SimpleProjectileWeapon* w = Weapon();
    // The target is already chosen when StartShot returns; no frame has run yet.
    EXPECT_EQ(w->CurrentTarget(), near);
    Seconds(0.6f);
    ASSERT_EQ(shots, 1) << "the first shot waits one shot delay";
    const Vector3 d = w->LastDirection();
    EXPECT_NEAR(d.y, 0, 1e-6f) << "the flight is horizontal";
    EXPECT_NEAR(glm::length(d), 1, 1e-4f);
    // The offset from the weapon to Near is (-3, 0, 3) with length 4.243, so the unit direction is
    // -0.707 in x and 0.707 in z.
    EXPECT_NEAR(d.x, -std::sqrt(0.5f), 0.05f);
    EXPECT_NEAR(d.z, std::sqrt(0.5f), 0.05f);
}

TEST_F(SpellWeaponTest, FiniteAmmunitionStopsAtZeroInfiniteNeverCounts) {
    Body("Target", Team::Player, {0, 0, 8}, 100);
    spell.SetIsInfinityAmmo(false);
    stats->SetBulletCount(2);
    SimpleProjectileWeapon* w = Weapon();
    // Four seconds leave time for about eight shots, so stopping at two is the work of the
    // ammunition limit.
    Seconds(4);
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(w->BulletCount(), 0);
    // The first 2 is raised by the start of use, and every shot then raises the count that
    // remains.
    EXPECT_EQ(counts, (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(w->CanShot());

    spell.SetIsInfinityAmmo(true);
    shots = 0;
    // The emptied first weapon is still in the scene and reports to the same shots counter, so the
    // expected four also depends on it staying silent.
    SimpleProjectileWeapon* endless = Weapon();
    Seconds(2.2f);
    // Within 2.2 s the shots fall due at 0.5, 1.0, 1.5 and 2.0 s.
    EXPECT_EQ(shots, 4) << "one shot per delay, the first after one delay";
    EXPECT_TRUE(counts.empty()) << "infinite ammunition raises no count change";
    EXPECT_TRUE(endless->HasAmmo());
}

TEST_F(SpellWeaponTest, AnOwnerThatIsDeadOrOutOfTheFightNeverFires) {
    Body("Target", Team::Player, {0, 0, 8}, 100);
    struct Case {
        const char* what;
        // Runs after the weapon has started with a living Enemy owner, so the weapon has to notice
        // the change while it is in use.
        std::function<void(Damageable*)> leave;
    } cases[] = {
        {"dead (it turns Neitral, whose opponents are every team)",
         [](Damageable* d) {
             d->DealDamage(5, Team::Player);
             d->SetCurrentTeam(Team::Neitral);
         }},
        {"sucked in (out of the registry, Neitral, not dead)",
         [](Damageable* d) {
             d->SetCurrentTeam(Team::Neitral);
             d->SetEnabled(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner = Body("Owner", Team::Enemy, {0, 0, 0}, 2);
        shots = 0;
        SimpleProjectileWeapon* w = Weapon();
        c.leave(owner);
        Seconds(2);
        EXPECT_EQ(shots, 0);
        EXPECT_EQ(w->CurrentTarget(), nullptr);
    }
}

TEST_F(SpellWeaponTest, OrbPassesItsOwnTeamHitsTheOtherOnceAndPlaysOneEffect) {
    // The ally stands on the straight line to the target, so the orb has to cross its capsule
    // first.
    Damageable* ally = Body("Ally", Team::Enemy, {0, 0, 4}, 3);
    Damageable* target = Body("Target", Team::Player, {0, 0, 8}, 5);
    SimpleProjectileWeapon* w = Weapon();
    w->SetTimedShots(true);  // fired by hand: one orb
    Frames(2);
    Seconds(0.6f);
    ASSERT_TRUE(w->ShotReady());
    w->FireTimedShot();
    EXPECT_EQ(Flying(), 1);
    // The loop ends at the first damage or after 120 frames. The three frames after it give a
    // wrongly repeated hit time to show in the target's hit points.
    for (int i = 0; i < 120 && target->HP() == 5; ++i) Frames(1);
    Frames(3);
    EXPECT_EQ(ally->HP(), 3) << "its own team is passed through";
    EXPECT_EQ(target->HP(), 4) << "the other team takes the weapon's damage once";
    EXPECT_EQ(Flying(), 0) << "the orb ends at the hit";
    std::vector<DestroyObjectOverTime*> effects;
    FindAll(effects);
    EXPECT_EQ(effects.size(), 1u) << "a hit plays its effect once";
    Seconds(1.5f);
    effects.clear();
    FindAll(effects);
    EXPECT_TRUE(effects.empty()) << "the effect goes back after its time";
    // The pool counts orbs and effects together, so zero means both have come back.
    EXPECT_EQ(SpellObjectPool::InUse(), 0);

    // A Neitral orb reaches every team, its owner's included.
    owner->SetCurrentTeam(Team::Neitral);
    SimpleProjectile* orb = w->Prefab();
    // This orb comes straight from the pool, without a shot. It starts at z = 2 and flies along +z
    // into the ally at z = 4, whose hit points drop from 3 to 2.
    SceneObject* go = SpellObjectPool::Take(orb->GetSceneObject(), {0, 1, 2}, Quat::LookRotation({0, 0, 1}));
    go->GetComponent<SimpleProjectile>()->InitBase(Team::Neitral, *stats, w->SharedSpell(), nullptr);
    go->GetComponent<SimpleProjectile>()->Init(1, true);
    Seconds(1.0f);
    EXPECT_EQ(ally->HP(), 2);
}

TEST_F(SpellWeaponTest, OrbLeavingItsBoxEndsWithOneEffectAndIsReused) {
    Damageable* target = Body("Target", Team::Player, {0, 0, 8}, 5);
    SimpleProjectileWeapon* w = Weapon();
    Seconds(0.6f);
    ASSERT_EQ(Flying(), 1);
    SimpleProjectile* first = nullptr;
    {
        std::vector<SimpleProjectile*> all;
        FindAll(all);
        first = all.front();
    }
    target->GetTransform()->SetPosition({0, 0, 30});  // out of the way: it flies out of its box
    // Without this a second orb would be launched at the next delay and spoil the counts of one
    // orb and one effect.
    w->EndShot();
    Seconds(1.5f);
    EXPECT_EQ(Flying(), 0);
    std::vector<DestroyObjectOverTime*> effects;
    FindAll(effects);
    EXPECT_EQ(effects.size(), 1u);
    EXPECT_EQ(SpellObjectPool::InUse(), 1) << "only the effect is out";

    target->GetTransform()->SetPosition({0, 0, 8});
    w->StartShot();
    // The shot delay has already run out during the pause, so an orb leaves soon after StartShot;
    // 0.3 s is too short for a second one.
    Seconds(0.3f);
    std::vector<SimpleProjectile*> again;
    FindAll(again);
    ASSERT_EQ(again.size(), 1u);
    // Comparing with the saved pointer works because a finished orb is put aside for reuse and not
    // destroyed.
    EXPECT_EQ(again.front(), first) << "the pool hands the same orb out again";
    EXPECT_EQ(again.front()->GetTransform()->LocalScale(), w->Prefab()->GetTransform()->LocalScale())
        << "a reused orb starts from its template's scale";
}

TEST_F(SpellWeaponTest, ClearingTheLevelTakesEveryProjectileAndEffectBack) {
    Body("Target", Team::Player, {0, 0, 9.5f}, 100);
    // At 1 m/s an orb travels at most 1 m before the clear, far from the target at 9.5 m, so
    // several are in the air together.
    stats->SetShotDelay(0.1f);
    stats->SetShotSpeed(1);
    Weapon();
    Seconds(1.0f);
    ASSERT_GE(Flying(), 3);
    EventManager::Invoke(MainEnumEvent::Clear);
    EXPECT_EQ(Flying(), 0);
    EXPECT_EQ(SpellObjectPool::InUse(), 0);
    std::vector<SimpleProjectile*> idle;
    FindAll(idle, true);
    for (SimpleProjectile* p : idle) {
        // An orb that is itself switched on can still be idle under an inactive parent. Those are
        // the ones checked here; templates are left out.
        if (p->GetSceneObject()->ActiveSelf() && !p->GetSceneObject()->IsTemplate()) {
            EXPECT_FALSE(p->GetSceneObject()->ActiveInHierarchy()) << "every orb waits inactive";
        }
    }
}

TEST_F(SpellWeaponTest, AReusedOrbFliesFromWhereItIsCastNotWhereItLastHit) {
    Damageable* target = Body("Target", Team::Player, {0, 0, 8}, 5);
    SimpleProjectileWeapon* w = Weapon();
    w->SetTimedShots(true);
    auto castAndWait = [&](int hpBefore) {
        // Waits up to 60 frames for the shot delay. A failed ASSERT leaves just this lambda, not
        // the whole test.
        for (int i = 0; i < 60 && !w->ShotReady(); ++i) Frames(1);
        ASSERT_TRUE(w->ShotReady());
        w->FireTimedShot();
        // An orb that started where the last one hit would strike within these few frames, so it
        // must still be flying and the target unhurt.
        Frames(5);
        EXPECT_EQ(Flying(), 1) << "still on its way";
        EXPECT_EQ(target->HP(), hpBefore);
        for (int i = 0; i < 120 && target->HP() == hpBefore; ++i) Frames(1);
        EXPECT_EQ(target->HP(), hpBefore - 1);
    };
    castAndWait(5);
    // The second cast is the real check, since it can take back the orb that ended at the target
    // in the first; the hit points go from 4 to 3.
    castAndWait(4);
}
