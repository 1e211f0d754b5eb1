// A brawler from its real prefab in a small arena: it walks to a target on the navigation mesh,
// strikes it, is hit by a thrown body, falls as a ragdoll, sinks and is removed, raising every
// event exactly once.
#include "CombatFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/AIConfig.h"
#include "game/combat/CloseCombatEnemy.h"
#include "game/combat/CombatTargets.h"
#include "game/combat/Enemy.h"
#include "game/devtools/CombatArenaDirector.h"

using namespace engine;
using namespace game;

namespace {

// Counts each event of one brawler and its target, so that the test can demand exact numbers and
// not just that something happened.
struct EventLog {
    int dead = 0, destroyed = 0, onDeath = 0, strikes = 0, targetHits = 0, moved = 0;
    Enemy* removedEnemy = nullptr;
    void OnDead(Enemy*) { ++dead; }
    // The enemy only announces that it is finished; the listener has to remove the object. Without
    // the Destroy call here the brawler would stay in the scene and the test's weak reference
    // would never become null.
    void OnDestroyEnemy(Enemy* e) {
        ++destroyed;
        removedEnemy = e;
        Object::Destroy(e->GetSceneObject());  // what the level segment does
    }
    void OnDeathRaised() { ++onDeath; }
    void OnStrike(Vector3) { ++strikes; }
    void OnTargetHit(int) { ++targetHits; }
    void OnMoved(float) { ++moved; }
};

// Provides the floor, a passive player-team target, brawlers and a thrown crate. A test calls
// BuildArena first, then SpawnBrawler, then Init on the enemy and last TurnOnLogic, which lets it
// walk.
class EnemyArenaTest : public combattest::CombatFixture {
  protected:
    // Returns void because the ASSERT at its end is only allowed in such a function; SpawnBrawler
    // returns a pointer and so uses EXPECT with an early return.
    void BuildArena() {
        SceneLoader::CreateScene("SmallArena");
        SceneObject* floor = SceneObject::Create("Floor");
        // The center lies half the thickness below zero, which puts the floor's top at y = 0, the
        // height at which the target and the brawlers are placed.
        floor->GetTransform()->SetPosition({0, -0.5f, 5});
        floor->GetTransform()->SetLocalScale({12, 1, 20});
        floor->AddComponent<BoxCollider>();
        SceneObject::Create("Locator")->AddComponent<PhysicsEntityLocator>();
        SceneObject* t = SceneObject::Create("Target");
        t->GetTransform()->SetPosition({0, 0, -2});
        target = t->AddComponent<Damageable>();
        target->SetTeamField(Damageable::Team::Player);
        target->SetMAXHp(100);
        // The component was added to an active object before its maximum was set, so the hit
        // points are filled to 100 by hand. That is enough to outlast the blows of every test
        // here.
        target->ResetHP();
        auto* c = t->AddComponent<CapsuleCollider>();
        c->SetCenter({0, 0.9f, 0});
        // No frame has run since the objects were placed, so their positions are passed on to
        // physics before the navigation mesh is baked.
        Physics::SyncTransforms();
        ASSERT_TRUE(NavMesh::BakeScene());
    }
    // Returns null, with the failure already recorded, when the prefab is missing. The yaw of 180
    // degrees turns the brawler toward negative z, where the target stands.
    Enemy* SpawnBrawler(Vector3 at) {
        auto* prefab = Resources::Load<SceneObject>("Prefabs/Enemies/Brawler");
        EXPECT_NE(prefab, nullptr);
        if (!prefab) return nullptr;
        SceneObject* go = Instantiate(prefab, at, Quat::Euler({0, 180, 0}));
        Enemy* e = go->GetComponent<Enemy>();
        // The walker and the close-combat part each keep a target type of their own. Both must be
        // set alike, or the brawler could walk to one target and strike at another.
        e->Walker()->SetTargetType(AIFollowPlayer::TargetType::NearestEnemy);
        go->GetComponent<CloseCombatEnemy>()->SetTargetType(CloseCombatEnemy::TargetType::NearestEnemy);
        return e;
    }
    // A crate thrown like a fired prop: a player-team damage collider on a simulated body.
    Rigidbody* Throw(Vector3 from, Vector3 to, int damage) {
        SceneObject* crate = SceneObject::Create("Crate");
        crate->GetTransform()->SetPosition(from);
        crate->GetTransform()->SetLocalScale(Vector3(0.5f));
        crate->AddComponent<BoxCollider>();
        auto* rb = crate->AddComponent<Rigidbody>();
        rb->SetMass(4);
        auto* dc = crate->AddComponent<DamageCollider>();
        dc->SetTeam(Damageable::Team::Player);
        dc->SetDamageCount(damage);
        dc->SetForce(6);
        rb->SetUseGravity(false);
        // The impulse is scaled by the mass, so the crate leaves at 16 units a second whatever it
        // weighs; with mass 4 the impulse is 64. Gravity is off, so it flies straight from one
        // point to the other.
        rb->AddForce(glm::normalize(to - from) * 16.0f * rb->Mass(), ForceMode::Impulse);
        return rb;
    }
    Damageable* target = nullptr;
};

}  // namespace

TEST_F(EnemyArenaTest, BrawlerWalksStrikesDiesAsRagdollSinksAndIsRemovedWithEachEventOnce) {
    BuildArena();
    Enemy* enemy = SpawnBrawler({0, 0, 9});
    ASSERT_NE(enemy, nullptr);
    // Becomes null once the enemy is destroyed, while the plain pointer must not be used after
    // that.
    Ref<Enemy> ref(enemy);
    EventLog log;
    enemy->Init();
    enemy->Dead.Add(&log, &EventLog::OnDead);
    enemy->DestroyEnemy.Add(&log, &EventLog::OnDestroyEnemy);
    enemy->Damagable()->OnDeath.Add(&log, &EventLog::OnDeathRaised);
    enemy->StrikeCollider()->DamageDealed.Add(&log, &EventLog::OnStrike);
    enemy->Walker()->Moved.Add(&log, &EventLog::OnMoved);
    target->TakeDamage.Add(&log, &EventLog::OnTargetHit);
    ASSERT_TRUE(enemy->IsAlive());
    // Init alone leaves the enemy waiting; this half second shows that only TurnOnLogic sets it
    // walking.
    Seconds(0.5f);
    EXPECT_EQ(log.moved, 0) << "waiting enemies do not walk before the game starts";

    enemy->TurnOnLogic();
    const float startDistance =
        glm::length(enemy->GetTransform()->Position() - target->GetTransform()->Position());
    // Gives the brawler up to 12 seconds at 60 frames a second and stops on the frame of its first
    // strike, so the distance, animation and walker checks below see that very moment.
    for (int i = 0; i < 60 * 12 && log.strikes == 0; ++i) Frames(1);
    ASSERT_EQ(log.strikes, 1) << "the brawler reached the target and its strike landed";
    EXPECT_GT(log.moved, 100);
    const float strikeDistance =
        glm::length(enemy->GetTransform()->Position() - target->GetTransform()->Position());
    EXPECT_LT(strikeDistance, 1.6f);
    // It starts 11 units from the target (z from 9 to -2) and strikes within 1.6, so it must have
    // walked about 9.4.
    EXPECT_GT(startDistance - strikeDistance, 9.0f);
    EXPECT_EQ(enemy->AnimationControl()->CurrentAnim(), BodyAnimationControl::BodyAnimType::Attack);
    EXPECT_FALSE(enemy->Walker()->Enabled()) << "a striking enemy stands";
    // The strike collider lands only once in the whole test, as the final count of 1 confirms. The
    // further hits on the target in these seconds come from the close-combat blows.
    Seconds(2.2f);
    EXPECT_GE(log.targetHits, 2) << "the strike and the close-combat blows hurt the target";

    const Vector3 chest = enemy->GetTransform()->Position() + Vector3(0, 1.2f, 0);
    // Thrown from the far side of the target, so that it meets the brawler first.
    Vector3 away = enemy->GetTransform()->Position() - target->GetTransform()->Position();
    away.y = 0;
    away = glm::normalize(away);
    // The crate starts 3 units behind the brawler and 0.3 above its chest and flies slightly
    // downward. At 16 units a second it arrives in about 0.2 seconds. Its 2 points of damage have
    // to kill in one hit, so more hit points in the prefab would call for a larger number here.
    Throw(chest + away * 3.0f + Vector3(0, 0.3f, 0), chest, 2);
    for (int i = 0; i < 60 && log.dead == 0; ++i) Frames(1);
    ASSERT_EQ(log.dead, 1) << "the thrown body killed the brawler";
    EXPECT_EQ(log.onDeath, 1);
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_TRUE(enemy->Ragdoll()->IsActive());
    EXPECT_FALSE(enemy->Ragdoll()->CenterBody()->IsKinematic());
    // The dead brawler turns neutral and its damageable is disabled, so it is no longer listed as
    // anyone's opponent.
    EXPECT_EQ(enemy->Damagable()->CurrentTeam(), Damageable::Team::Neitral);
    EXPECT_FALSE(enemy->Damagable()->Enabled()) << "the dead leave the team registry";
    // The crate flies against "away", so the push must point the same way and the product is
    // negative. The push is not a unit vector, so the limit of -0.5 also rejects one that is
    // almost zero.
    EXPECT_LT(glm::dot(enemy->Damagable()->RagdollDir(), away), -0.5f) << "pushed away from the throw";
    const int hitsAtDeath = log.targetHits;

    // The corpse must still lie after 2 seconds and be sinking after 3, so the configured corpse
    // time has to fall between the two.
    Seconds(2.0f);
    EXPECT_FALSE(enemy->InDestroyAnimation()) << "the corpse lies for the corpse time first";
    const float pelvisY = enemy->Ragdoll()->CenterBody()->Position().y;
    EXPECT_LT(pelvisY, 0.6f) << "the ragdoll lies on the floor";
    Seconds(1.0f);
    EXPECT_TRUE(enemy->InDestroyAnimation());
    auto* grey = AIConfig::Instance()->DeathMaterial();
    std::vector<MeshRenderer*> renderers;
    enemy->GetSceneObject()->GetComponentsInChildren(renderers);
    ASSERT_FALSE(renderers.empty());
    // Once it sinks, every renderer under the enemy must share the one death material from
    // AIConfig; a single part left in its own material fails.
    for (MeshRenderer* r : renderers) EXPECT_EQ(r->SharedMaterial(), grey) << r->GetSceneObject()->Name();

    for (int i = 0; i < 60 * 6 && log.destroyed == 0; ++i) Frames(1);
    ASSERT_EQ(log.destroyed, 1);
    EXPECT_EQ(log.removedEnemy, ref.Get() ? ref.Get() : log.removedEnemy);
    // Object::Destroy does not have to take effect at once, so two frames pass before the
    // reference is expected to be null.
    Frames(2);
    EXPECT_EQ(ref.Get(), nullptr) << "the removed enemy is gone";
    // Two more seconds give a repeated death, removal or late blow the chance to show up in the
    // counts below.
    Seconds(2.0f);
    EXPECT_EQ(log.dead, 1);
    EXPECT_EQ(log.onDeath, 1);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(log.strikes, 1);
    EXPECT_EQ(log.targetHits, hitsAtDeath) << "the dead do not strike";
}

// The combat test scene: the three kinds fight the stand-in target, die, sink and come back.
TEST_F(EnemyArenaTest, CombatArenaSceneRunsEveryLifeState) {
    ASSERT_TRUE(SceneLoader::LoadScene("CombatArena"));
    auto* director = FindFirst<CombatArenaDirector>();
    ASSERT_NE(director, nullptr);
    Frames(2);
    EXPECT_EQ(director->Spawned(), 4);
    auto* standIn = SceneObject::Find("Target")->GetComponent<Damageable>();
    int hits = 0;
    standIn->TakeDamage.Add(Delegate<void(int)>::FromCallable([&](int) { ++hits; }));
    bool sawWalking = false, sawStriking = false, sawCorpse = false, sawSinking = false;
    // Runs 25 seconds and notes each state once any enemy shows it. The flags are never cleared,
    // so the states may come from different enemies and in any order.
    for (int i = 0; i < 60 * 25; ++i) {
        Frames(1);
        for (const auto& r : director->Enemies()) {
            Enemy* e = r.Get();
            // The director's list can hold references to enemies that have since been destroyed;
            // these are skipped.
            if (!e) continue;
            const auto anim = e->AnimationControl()->CurrentAnim();
            // Life is checked beside the animation, so that a corpse whose last clip was the walk
            // or the attack does not count.
            sawWalking |= e->IsAlive() && anim == BodyAnimationControl::BodyAnimType::Walk;
            sawStriking |= e->IsAlive() && anim == BodyAnimationControl::BodyAnimType::Attack;
            sawCorpse |= !e->IsAlive() && e->Ragdoll()->IsActive();
            sawSinking |= e->InDestroyAnimation();
        }
    }
    EXPECT_TRUE(sawWalking);
    EXPECT_TRUE(sawStriking);
    EXPECT_TRUE(sawCorpse);
    EXPECT_TRUE(sawSinking);
    EXPECT_GT(hits, 0) << "the stand-in was struck";
    EXPECT_GT(director->Removed(), 0) << "corpses were removed";
    EXPECT_GT(director->Spawned(), 4) << "and replaced";
    // A new enemy may appear only in place of a removed one: with 3 removed, at most 7 may have
    // been spawned in all.
    EXPECT_LE(director->Spawned(), 4 + director->Removed());
}

// Three brawlers sent one behind the other at one target: each keeps its room from the others
// (stepping round the one in front), so they stand side by side at the target instead of merging
// into one body, and every one of them gets its strike in.
TEST_F(EnemyArenaTest, BrawlersSentAtOneTargetStandApartInsteadOfMergingIntoOneBody) {
    BuildArena();
    std::vector<Enemy*> enemies;
    // They start 1.2 apart in z and nearly in line, with x at 0.4, 0.46 and 0.52, so the ones
    // behind have to find a way round.
    for (float z : {8.0f, 9.2f, 10.4f}) {
        Enemy* e = SpawnBrawler({0.05f * z, 0, z});
        ASSERT_NE(e, nullptr);
        ASSERT_GT(e->Walker()->PersonalSpace(), 0.9f) << "the shipped brawler keeps room";
        e->Init();
        enemies.push_back(e);
    }
    // Sized in full before the handlers take pointers to its elements; growing it later would
    // leave those pointers dangling.
    std::vector<int> struck(enemies.size(), 0);
    for (size_t i = 0; i < enemies.size(); ++i) {
        enemies[i]->TurnOnLogic();
        // The handler outlives this pass of the loop, so it captures a pointer to its own counter
        // by value and not the loop index by reference.
        int* count = &struck[i];
        enemies[i]->GetSceneObject()->GetComponent<CloseCombatEnemy>()->Struck.Add(
            Delegate<void(Damageable*)>::FromCallable([count](Damageable*) { ++*count; }));
    }
    float closest = 1e9f;
    for (int i = 0; i < 60 * 14; ++i) {
        Frames(1);
        for (size_t a = 0; a < enemies.size(); ++a)
            for (size_t b = a + 1; b < enemies.size(); ++b) {
                Vector3 d = enemies[a]->GetTransform()->Position() - enemies[b]->GetTransform()->Position();
                d.y = 0;
                // The smallest distance of any pair counts, over the whole run after about the
                // first second, so even a brief overlap on the way fails. Height is left out.
                if (i > 60) closest = std::min(closest, glm::length(d));
            }
    }
    EXPECT_GT(closest, 0.72f) << "two bodies' width apart at the least";
    float spread = 0;
    for (size_t i = 0; i < enemies.size(); ++i) {
        Vector3 d = enemies[i]->GetTransform()->Position() - target->GetTransform()->Position();
        d.y = 0;
        EXPECT_LT(glm::length(d), 2.0f) << "brawler " << i << " reached the target";
        EXPECT_GT(struck[i], 0) << "brawler " << i << " struck it";
        // The target stands at x = 0, so walking straight at it would shrink the small sideways
        // offsets of the start. At least one brawler must end more than 0.5 to the side.
        spread = std::max(spread, std::abs(enemies[i]->GetTransform()->Position().x));
    }
    EXPECT_GT(spread, 0.5f) << "they spread sideways round the one in front";
}

// A walker sent at the player comes no nearer than its keep-off distance (the edge of the save
// zone), wherever the strike would have let it go, and strikes from there; with the keep-off
// turned off it walks right up.
TEST_F(EnemyArenaTest, AWalkerSentAtThePlayerStopsAtTheKeepOffDistanceAndStrikesFromThere) {
    BuildArena();
    // Static so that the lambdas below can use it without capturing anything. They return null
    // once it is cleared at the end.
    static Damageable* player = nullptr;
    player = target;
    // The player source is shared by the whole program, so the former one is kept and put back for
    // the tests that follow.
    const PlayerSource before = CombatTargets::CurrentPlayerSource();
    CombatTargets::SetPlayerSource({[]() -> Transform* { return player ? player->GetTransform() : nullptr; },
                                    []() -> Damageable* { return player; }});
    struct Case {
        float keepOff, least, most;
    };
    // The first case keeps the prefab's own distance and allows a narrow band around 2.2; the
    // second switches it off and only asks that the brawler comes within 1.7.
    for (Case c : {Case{2.2f, 2.15f, 2.35f}, Case{0.0f, 0.0f, 1.7f}}) {
        Enemy* e = SpawnBrawler({0, 0, 7});
        ASSERT_NE(e, nullptr);
        // SpawnBrawler aimed both parts at the nearest enemy; here both are turned to the player,
        // whom they find through the source set above.
        e->Walker()->SetTargetType(AIFollowPlayer::TargetType::Player);
        e->GetSceneObject()->GetComponent<CloseCombatEnemy>()->SetTargetType(
            CloseCombatEnemy::TargetType::Player);
        if (c.keepOff > 0) {
            EXPECT_NEAR(e->Walker()->KeepOffTarget(), c.keepOff, 1e-4f) << "the shipped value";
        }
        e->Walker()->SetKeepOffTarget(c.keepOff);
        e->Init();
        e->TurnOnLogic();
        int hits = 0;
        target->TakeDamage.Add(Delegate<void(int)>::FromCallable([&](int) { ++hits; }));
        float nearest = 1e9f;
        for (int i = 0; i < 60 * 10; ++i) {
            Frames(1);
            Vector3 d = e->GetTransform()->Position() - target->GetTransform()->Position();
            d.y = 0;
            // Takes the nearest point of the whole 10 seconds, not the final one, so a brawler
            // that steps inside the distance and backs off again still fails.
            nearest = std::min(nearest, glm::length(d));
        }
        EXPECT_GE(nearest, c.least) << "keep-off " << c.keepOff;
        EXPECT_LE(nearest, c.most) << "keep-off " << c.keepOff;
        EXPECT_GT(hits, 0) << "it strikes from where it stands, keep-off " << c.keepOff;
        // The handler refers to this pass's local counter, so it is removed before that counter
        // goes out of scope; the target lives on into the next case.
        target->TakeDamage.Clear();
        // The first brawler must be gone before the second case, or its blows would be counted as
        // the second one's.
        Object::DestroyImmediate(e->GetSceneObject());
        Frames(1);
    }
    CombatTargets::SetPlayerSource(before);
    player = nullptr;
}
