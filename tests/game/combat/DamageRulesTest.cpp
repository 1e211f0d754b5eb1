// The damage model: the team rule, the order of events of a lethal hit, immortality, the shield
// cycle and the push a damage collider hands to its target.
#include <string>
#include <vector>

#include "CombatFixture.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/DamagableWithShield.h"
#include "game/combat/DamageCollider.h"
#include "game/combat/Damageable.h"

using namespace engine;
using namespace game;
using Team = Damageable::Team;

namespace {

// Records every event of one damageable, in order.
struct Recorder {
    std::vector<std::string> order;
    // The damageable under test; OnDeath asks it for its state and OnGlobal filters by it, so
    // Watch sets it before hooking any handler.
    Damageable* watched = nullptr;
    void Watch(Damageable* d) {
        watched = d;
        d->TakeDamage.Add(this, &Recorder::OnTakeDamage);
        d->OnHPChange.Add(this, &Recorder::OnHPChange);
        d->OnDeath.Add(this, &Recorder::OnDeath);
        d->OnDeathDamagable.Add(this, &Recorder::OnDeathDamagable);
        d->GetEvents().OnDead.AddListener(Delegate<void()>(this, &Recorder::OnDead));
        d->GetEvents().OnTakeDamage.AddListener(Delegate<void()>(this, &Recorder::OnTakeDamageReaction));
        // This event is static and is raised for every damageable, which is why it needs both the
        // filter in OnGlobal and the removal in the destructor.
        Damageable::OnTakeDamageGlobal.Add(this, &Recorder::OnGlobal);
    }
    // Only the static event is unhooked, because it outlives the test. The watched object's own
    // events keep pointing at this recorder, so keep the recorder in scope for as long as that
    // object can still be hit.
    ~Recorder() { Damageable::OnTakeDamageGlobal.RemoveAllOf(this); }
    void OnTakeDamage(int v) { order.push_back("TakeDamage " + std::to_string(v)); }
    void OnHPChange(int v) { order.push_back("OnHPChange " + std::to_string(v)); }
    // The alive flag is read at the moment of the event, so the log shows whether listeners of
    // OnDeath still see the target as living.
    void OnDeath() { order.push_back(std::string("OnDeath alive=") + (watched->IsAlive() ? "1" : "0")); }
    void OnDead() { order.push_back("OnDead"); }
    void OnDeathDamagable(Damageable*) { order.push_back("OnDeathDamagable"); }
    void OnTakeDamageReaction() { order.push_back("OnTakeDamage reaction"); }
    void OnGlobal(Damageable* d) {
        if (d == watched) order.push_back("OnTakeDamageGlobal");
    }
};

// An effect beside the damageable, to see that effects run before the hit points change.
class ProbeEffect : public DamagablesEffect {
  public:
    SS_CLASS(ProbeEffect, DamagablesEffect)
    SS_FIELDS()
    void TakeDamage(int count, Team team, DamageParameters) override {
        // Writes the incoming damage, the hit points at that moment and the attacker's team: a hit
        // of 30 on a target with 20 left gives "30@20 team 0". The 30 is the raw damage, not cut
        // to what the target has left.
        seen.push_back(std::to_string(count) + "@" + std::to_string(GetComponent<Damageable>()->HP()) +
                       " team " + std::to_string(static_cast<int>(team)));
    }
    std::vector<std::string> seen;
};

class DamageRulesTest : public combattest::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // ProbeEffect exists only in this test, so it is registered here before a test adds it to
        // an object.
        engine::RegisterType<ProbeEffect>();
        SceneLoader::CreateScene("Rules");
    }
    // Builds a damageable of type D in the current scene. D must offer the setters of Damageable;
    // the shield test passes its derived type.
    template <class D = Damageable>
    D* Make(Team team, int hp, bool immortal = false, Vector3 at = Vector3(0)) {
        SceneObject* go = SceneObject::Create("Damageable");
        go->GetTransform()->SetPosition(at);
        // The object stays inactive until its team, maximum and immortality are set, so the
        // component starts with its final values. The tests count on this: a target made with hp 5
        // has HP() of 5 without a call to ResetHP.
        go->SetActive(false);
        D* d = go->AddComponent<D>();
        d->SetTeamField(team);
        d->SetMAXHp(hp);
        d->SetIsImmortal(immortal);
        go->SetActive(true);
        return d;
    }
};

}  // namespace

// Covers all nine pairs of target and attacker team, then immortality on the two pairs that would
// otherwise land. Only Player against Enemy, in either direction, gets through.
TEST_F(DamageRulesTest, TeamRuleTable) {
    struct Case {
        Team target;
        bool immortal;
        Team attacker;
        bool lands;
    };
    const Case cases[] = {
        {Team::Player, false, Team::Enemy, true},     {Team::Enemy, false, Team::Player, true},
        {Team::Player, false, Team::Player, false},   {Team::Enemy, false, Team::Enemy, false},
        {Team::Player, false, Team::Neitral, false},  {Team::Enemy, false, Team::Neitral, false},
        {Team::Neitral, false, Team::Player, false},  {Team::Neitral, false, Team::Enemy, false},
        {Team::Neitral, false, Team::Neitral, false}, {Team::Enemy, true, Team::Player, false},
        {Team::Player, true, Team::Enemy, false},
    };
    for (const Case& c : cases) {
        Damageable* d = Make(c.target, 5, c.immortal);
        Recorder rec;
        rec.Watch(d);
        SCOPED_TRACE(EnumName(c.target) + (c.immortal ? " immortal" : "") + " hit by " +
                     EnumName(c.attacker));
        // The question is asked before the hit and must agree with it. It must also change
        // nothing: a landed hit of 2 still takes 5 to 3 afterwards.
        EXPECT_EQ(d->CanDealDamage(c.attacker), c.lands);
        EXPECT_EQ(d->TryDealDamage(2, c.attacker), c.lands);
        EXPECT_EQ(d->HP(), c.lands ? 3 : 5);
        if (!c.lands) {
            EXPECT_TRUE(rec.order.empty()) << "a refused hit raises nothing";
        }
    }
}

// Hits a target of 20 for 30 and compares the whole event log, so an added, missing or moved event
// fails the test. The global event comes twice, once after the loss and once after the new hit
// points are announced.
TEST_F(DamageRulesTest, LethalHitRaisesLossThenDeathOnceInOrder) {
    Damageable* d = Make(Team::Enemy, 20);
    auto* effect = d->GetSceneObject()->AddComponent<ProbeEffect>();
    // Effects are collected on creation: make a fresh one with the effect beside it.
    SceneObject* go = d->GetSceneObject();
    // The replacement is added while the object is inactive, with the effect already beside it and
    // its fields set before activation.
    go->SetActive(false);
    // The first damageable has to go at once, so that the effect's GetComponent<Damageable>()
    // finds the fresh one and reads its hit points.
    Object::DestroyImmediate(d);
    auto* fresh = go->AddComponent<Damageable>();
    fresh->SetTeamField(Team::Enemy);
    fresh->SetMAXHp(20);
    go->SetActive(true);
    fresh->ResetHP();
    Recorder rec;
    rec.Watch(fresh);
    // The first vector is the point of the hit, the second the push; they come back below as
    // DamagePoint() and RagdollDir().
    const HitParameter hit({1, 2, 3}, {0, 0, 4});
    const IDamageParameter* params[] = {&hit};

    // TakeDamage reports the loss, not the damage: 30 against 20 hit points gives 20. OnDeath
    // still sees the target alive; IsAlive() turns false by the time DealDamage returns.
    fresh->DealDamage(30, Team::Player, params);
    const std::vector<std::string> expected = {"TakeDamage 20", "OnTakeDamageGlobal", "OnTakeDamage reaction",
                                               "OnHPChange 0",  "OnTakeDamageGlobal", "OnDeath alive=1",
                                               "OnDead",        "OnDeathDamagable"};
    EXPECT_EQ(rec.order, expected);
    EXPECT_FALSE(fresh->IsAlive());
    EXPECT_EQ(fresh->RagdollDir(), Vector3(0, 0, 4));
    EXPECT_EQ(fresh->DamagePoint(), Vector3(1, 2, 3));
    ASSERT_EQ(effect->seen.size(), 1u);
    EXPECT_EQ(effect->seen[0], "30@20 team 0") << "effects run before the hit points change";

    rec.order.clear();
    // With no hit points left the loss is 0, so TakeDamage, its reaction and the death events stay
    // silent, while OnHPChange and the global event are still raised.
    fresh->DealDamage(5, Team::Player, {});
    const std::vector<std::string> atZero = {"OnHPChange 0", "OnTakeDamageGlobal"};
    EXPECT_EQ(rec.order, atZero) << "no loss and no second death";
    EXPECT_EQ(effect->seen.size(), 2u) << "effects still run on the dead";
}

// DealDamage does not refuse an immortal target as TryDealDamage does. It goes through and refills
// the target: from 4 of 10 a hit of 3 ends at 10, not at 1. A hit of 0 raises nothing.
TEST_F(DamageRulesTest, ImmortalSnapsBackToFullAndForceKillStillKills) {
    struct Case {
        int hpBefore;
        int damage;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {10, 3, {"OnHPChange 10", "OnTakeDamageGlobal"}},
        {4, 3, {"OnHPChange 10", "OnTakeDamageGlobal"}},
        {10, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hp " + std::to_string(c.hpBefore) + " damage " + std::to_string(c.damage));
        Damageable* d = Make(Team::Enemy, 10);
        // The hit points are lowered before immortality is switched on and before the recorder
        // listens, so the log holds only what the hit itself raises.
        d->SetHP(c.hpBefore);
        d->SetIsImmortal(true);
        Recorder rec;
        rec.Watch(d);
        d->DealDamage(c.damage, Team::Player, {});
        EXPECT_EQ(d->HP(), 10);
        EXPECT_EQ(rec.order, c.expected);
        EXPECT_TRUE(d->IsAlive());
    }
    Damageable* d = Make(Team::Player, 10, true);
    // TryKill respects immortality and reports the refusal; ForceKill goes past it and leaves the
    // flag set.
    EXPECT_FALSE(d->TryKill());
    EXPECT_TRUE(d->IsAlive());
    d->ForceKill();
    EXPECT_FALSE(d->IsAlive());
    EXPECT_TRUE(d->IsImmortal()) << "immortality is restored after the forced kill";
}

TEST_F(DamageRulesTest, RegistryFollowsEnableAndTeamChanges) {
    Damageable* player = Make(Team::Player, 5);
    Damageable* enemy = Make(Team::Enemy, 5);
    // This pointer is kept across the team change below. The count falling from 1 to 0 through the
    // same pointer shows that it is the live registry list and not a snapshot.
    const auto* enemies = Damageable::GetAllEnemysOfTeam(Team::Player);
    ASSERT_NE(enemies, nullptr);
    EXPECT_EQ(std::count(enemies->begin(), enemies->end(), enemy), 1);
    // SetCurrentTeam moves an enabled damageable from one team's list to the end of another's,
    // while Make uses SetTeamField before activation, when there is no entry to move.
    enemy->SetCurrentTeam(Team::Neitral);
    EXPECT_EQ(std::count(enemies->begin(), enemies->end(), enemy), 0);
    EXPECT_EQ(Damageable::GetAll(Team::Neitral).back(), enemy);
    enemy->SetEnabled(false);
    EXPECT_TRUE(std::find(Damageable::GetAll(Team::Neitral).begin(), Damageable::GetAll(Team::Neitral).end(),
                          enemy) == Damageable::GetAll(Team::Neitral).end());
    // For a neutral team the list includes players, although TeamRuleTable shows that neutral
    // attackers cannot hurt them: this list and the damage rule are separate.
    auto* both = Damageable::GetAllEnemysOfTeamMutable(Team::Neitral);
    EXPECT_EQ(std::count(both->begin(), both->end(), player), 1);
    both->clear();  // a fresh list: the registry is untouched
    EXPECT_EQ(
        std::count(Damageable::GetAll(Team::Player).begin(), Damageable::GetAll(Team::Player).end(), player),
        1);
    // Destroying the object must take its entry out as disabling does, or the registry would keep
    // a dangling pointer.
    Object::DestroyImmediate(player->GetSceneObject());
    EXPECT_EQ(
        std::count(Damageable::GetAll(Team::Player).begin(), Damageable::GetAll(Team::Player).end(), player),
        0);
    // A value outside the enum throws instead of returning an empty list or null.
    EXPECT_THROW(Damageable::GetAllEnemysOfTeam(static_cast<Team>(7)), std::out_of_range);
}

// The hit points go 3, 2, 1, 0 over three landed hits of 50, 7 and 7, since the shield type
// ignores the size of the damage. The hits made while the shield is up cost nothing.
TEST_F(DamageRulesTest, ShieldCostsOneHitPointPerLandedHitThenHoldsForItsTime) {
    auto* d = Make<DamagableWithShield>(Team::Enemy, 3);
    SceneObject* visual = SceneObject::Create("ShieldVisual", d->GetTransform());
    (void)visual;
    ASSERT_FALSE(d->IsShielded());
    EXPECT_TRUE(d->TryDealDamage(50, Team::Player));
    EXPECT_EQ(d->HP(), 2) << "one hit point whatever the damage";
    EXPECT_TRUE(d->IsShielded());
    d->TryDealDamage(1, Team::Player);
    EXPECT_EQ(d->HP(), 2) << "hits are ignored while the shield is up";
    Seconds(d->Duration() * 0.5f);
    // This blocked hit comes at half the shield's time, and the shield must be down at 1.1 times
    // its duration. If a blocked hit restarted the timer, the shield would hold until 1.5 times
    // and the check below would fail.
    d->TryDealDamage(1, Team::Player);
    EXPECT_EQ(d->HP(), 2);
    Seconds(d->Duration() * 0.6f);
    EXPECT_FALSE(d->IsShielded()) << "the shield drops after its time";
    d->TryDealDamage(7, Team::Player);
    EXPECT_EQ(d->HP(), 1);
    // The hit just before raised the shield again, and ResetData takes it down without waiting. It
    // does not refill the hit points: the next hit goes from 1 to 0.
    d->ResetData();
    EXPECT_FALSE(d->IsShielded()) << "a level load drops the shield";
    d->TryDealDamage(7, Team::Player);
    EXPECT_EQ(d->HP(), 0);
    EXPECT_FALSE(d->IsAlive());
    EXPECT_FALSE(d->IsShielded()) << "a lethal hit raises no shield";
}

// The push runs from the collider to the target with the length of the force, and then its
// vertical part is dropped without stretching the rest. For an offset of (0, 2, 2) and force 2
// that leaves 2 * 0.707 = 1.414 along z.
TEST_F(DamageRulesTest, DamageColliderPushesHorizontallyAwayFromItself) {
    struct Case {
        Vector3 targetOffset;
        float force;
        float pushLength;
        Vector3 pushDirection;
    };
    const float diag = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 3, 0}, 2, 0, {0, 0, 0}},          // straight above: no push
        {{0, 2, 2}, 2, 2 * diag, {0, 0, 1}},   // 45 degrees up: the horizontal share
        {{-3, 0, 0}, 1.5f, 1.5f, {-1, 0, 0}},  // level: the whole force
        {{1, -1, 0}, 2, 2 * diag, {1, 0, 0}},  // below counts the same as above
    };
    for (const Case& c : cases) {
        // Packs the offset into one number to tell the cases apart in a failure: (0, 2, 2) gives
        // 22 and (1, -1, 0) gives 90.
        SCOPED_TRACE(c.targetOffset.x * 100 + c.targetOffset.y * 10 + c.targetOffset.z);
        SceneObject* go = SceneObject::Create("Thrown");
        // The collider stands off the origin, so a push worked out from the target's absolute
        // position would fail.
        go->GetTransform()->SetPosition({5, 1, 5});
        auto* dc = go->AddComponent<DamageCollider>();
        dc->SetTeam(Team::Player);
        dc->SetForce(c.force);
        Damageable* target = Make(Team::Enemy, 10, false, Vector3(5, 1, 5) + c.targetOffset);
        int landed = 0;
        Vector3 landedAt(0);
        dc->DamageDealed.Add(Delegate<void(Vector3)>::FromCallable([&](Vector3 p) {
            ++landed;
            landedAt = p;
        }));
        // The contact point has nothing to do with either position: it is handed on to
        // DamageDealed as it is and must not influence the push.
        dc->ThrowDamage(target, {7, 8, 9});
        EXPECT_EQ(landed, 1);
        EXPECT_EQ(landedAt, Vector3(7, 8, 9));
        EXPECT_EQ(target->HP(), 9);
        EXPECT_NEAR(glm::length(target->RagdollDir()), c.pushLength, 1e-4f);
        EXPECT_EQ(target->RagdollDir().y, 0.0f);
        // The target straight above gets a zero push, which cannot be normalized, so only its
        // length is checked.
        if (c.pushLength > 0) {
            EXPECT_NEAR(glm::dot(glm::normalize(target->RagdollDir()), c.pushDirection), 1.0f, 1e-4f);
        }

        // The same collider of the player's team does not hurt the player's team.
        Damageable* friendly = Make(Team::Player, 10, false, Vector3(5, 1, 5) + c.targetOffset);
        dc->ThrowDamage(friendly, {0, 0, 0});
        EXPECT_EQ(friendly->HP(), 10);
        EXPECT_EQ(landed, 1);
    }
}

// A thrown body's collider reports a collision (WasCollision: a fired prop's hit on anything) for
// a wall and for a fighter it cannot hurt, but not for a player-team target it strikes: there the
// contact is the strike itself.
TEST_F(DamageRulesTest, WasCollisionIsRaisedForWallsAndOthersButNotForAPlayerTeamTargetStruck) {
    struct Case {
        const char* what;
        bool damageable;
        Team team;
        int collisions, hpLost;
    };
    // The thrown collider is of the enemy team, so it can hurt the player-team target and not the
    // enemy-team one. The player case expects a lost hit point and no collision, the other two the
    // reverse.
    for (Case c :
         {Case{"a wall", false, Team::Neitral, 1, 0}, Case{"a player-team target", true, Team::Player, 0, 1},
          Case{"an enemy-team fighter", true, Team::Enemy, 1, 0}}) {
        SceneObject* target = SceneObject::Create("Target");
        target->SetActive(false);
        target->GetTransform()->SetPosition({0, 1, 4});
        target->AddComponent<BoxCollider>()->SetSize({2, 2, 0.5f});
        Damageable* d = nullptr;
        if (c.damageable) {
            d = target->AddComponent<Damageable>();
            d->SetTeamField(c.team);
            d->SetMAXHp(10);
        }
        target->SetActive(true);
        SceneObject* thrown = SceneObject::Create("Thrown");
        thrown->GetTransform()->SetPosition({0, 1, 0});
        thrown->AddComponent<BoxCollider>()->SetSize(Vector3(0.4f));
        auto* body = thrown->AddComponent<Rigidbody>();
        body->SetMass(2);
        body->SetUseGravity(false);
        auto* dc = thrown->AddComponent<DamageCollider>();
        dc->SetTeam(Team::Enemy);
        dc->SetDamageCount(1);
        dc->CheckCollision(true);
        int collisions = 0;
        // The count has to be exact, so a collider that reported every frame of contact with the
        // wall would fail.
        dc->WasCollision.Add(Delegate<void(Vector3)>::FromCallable([&](Vector3) { ++collisions; }));
        Frames(1);
        // The gap from the front of the thrown box to the target is 4 - 0.25 - 0.2 = 3.55 units,
        // covered in about 0.3 seconds at this speed. Gravity is off, so it arrives level.
        body->SetVelocity({0, 0, 12});
        for (int i = 0; i < 60; ++i) Frames(1);
        EXPECT_EQ(collisions, c.collisions) << c.what;
        if (d) {
            EXPECT_EQ(10 - d->HP(), c.hpLost) << c.what;
        }
        // Each case uses the same two places, so both bodies must be gone before the next pair is
        // built.
        Object::DestroyImmediate(thrown);
        Object::DestroyImmediate(target);
        Frames(1);
    }
}
