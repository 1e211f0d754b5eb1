// Limb bodies, explosions, blood emitters and the repulsion effect.
#include "CombatFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BloodEmitor.h"
#include "game/combat/Body.h"
#include "game/combat/DamageEffects.h"
#include "game/combat/Explosion.h"
#include "game/combat/SpellWeapon.h"

using namespace engine;
using namespace game;
using Team = Damageable::Team;

namespace {

class BodyAndEffectsTest : public combattest::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        SceneLoader::CreateScene("Bodies");
    }
    // Builds the limb while its object is inactive, so that the team, hit points and damageable
    // link are all in place when it is switched on.
    Limb* MakeLimb(const char* name, Transform* parent) {
        SceneObject* go = SceneObject::Create(name, parent);
        go->SetActive(false);
        auto* d = go->AddComponent<Damageable>();
        d->SetTeamField(Team::Enemy);
        // One hit point, so the 5 damage the test deals takes the limb off in a single hit.
        d->SetMAXHp(1);
        Limb* limb = go->AddComponent<Limb>();
        ReadLimbDamageable(limb, d);
        go->SetActive(true);
        return limb;
    }
    // Limbs name their damageable in the editor; set it through the reflected field.
    static void ReadLimbDamageable(Limb* limb, Damageable* d) {
        LoadContext ctx;
        // Registers the damageable under id 1, which the `$ref` in the JSON below resolves to.
        ctx.localObjects[1] = d;
        ReadFields(*limb, Json::parse(R"({"_damageable": {"$ref": 1}})"), ctx);
    }
};

}  // namespace

TEST_F(BodyAndEffectsTest, BodyDiesOnHeadOrTorsoOrEnoughSmallLimbsOnce) {
    struct Case {
        const char* name;
        std::vector<int> lost;  // 0 head, 1 torso, 2.. small limbs; a repeat reports the same loss again
        // Only as many entries as `lost` has are read; the rest stay zero.
        int deathsAfterEach[5];
        int detachedAtEnd;
    };
    // With a threshold of 3, losing limbs 2, 3 and 4 brings the count to 3 and kills on the third.
    // Losing the head and then limb 2 kills at once but ends with a count of 1, as only the small
    // limb is counted. Limbs 2, 2 and 3 make a count of 2, one short of death.
    const Case cases[] = {
        {"two small limbs leave it alive, the third kills", {2, 3, 4}, {0, 0, 1}, 3},
        {"the head kills at once and is not counted", {0, 2}, {1, 1}, 1},
        {"the torso kills at once", {1}, {1}, 0},
        {"a limb reported twice counts once", {2, 2, 3}, {0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* root = SceneObject::Create("Body");
        Body* body = root->AddComponent<Body>();
        body->detachedPartsToDeath = 3;
        std::vector<Limb*> limbs;
        // The order gives the indices used in `lost`: 0 head, 1 torso, 2 to 4 the small limbs.
        for (const char* n : {"Head", "Torso", "ArmL", "ArmR", "LegL"})
            limbs.push_back(MakeLimb(n, root->GetTransform()));
        body->head = limbs[0];
        body->torso = limbs[1];
        for (size_t i = 2; i < limbs.size(); ++i) body->smallLimbs.emplace_back(limbs[i]);
        // Called once the head, torso and small limbs are assigned, and before any damage is
        // dealt.
        body->Init();
        int deaths = 0;
        body->Dead.Add(Delegate<void()>::FromCallable([&] { ++deaths; }));
        for (size_t i = 0; i < c.lost.size(); ++i) {
            limbs[static_cast<size_t>(c.lost[i])]->GetDamageable()->DealDamage(5, Team::Player, {});
            EXPECT_EQ(deaths, c.deathsAfterEach[i]) << "after loss " << i;
        }
        EXPECT_EQ(body->DetachedParts(), c.detachedAtEnd);
        // In the first three cases the body is already dead, so this checks that a further call
        // raises no second event. In the last case it is still alive and may die here for the
        // first time, hence "at most one".
        body->Death();
        EXPECT_LE(deaths, 1) << "a body dies once";
        body->SetTeam(Team::Neitral);
        // The new team must reach every limb, the lost ones included.
        for (Limb* l : limbs) EXPECT_EQ(l->Team(), Team::Neitral);
    }
}

TEST_F(BodyAndEffectsTest, ExplosionDamagesTheFirst32HitsBelowItWhateverTheirTeam) {
    SceneObject* floor = SceneObject::Create("Floor");
    // The centre is half a unit down and the box one unit high, so the floor's top lies at y = 0,
    // just under the targets.
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->GetTransform()->SetLocalScale({20, 1, 20});
    floor->AddComponent<BoxCollider>();
    std::vector<Damageable*> targets;
    for (int i = 0; i < 40; ++i) {
        SceneObject* go = SceneObject::Create("Target");
        // Lays out 8 columns and 5 rows, 0.3 apart so that spheres of radius 0.1 do not touch.
        // Target 39 lands at x = 7 * 0.3 - 1 = 1.1 and z = 4 * 0.3 - 0.6 = 0.6. All 40 are well
        // inside the blast's radius of 2 seen from above, so only the hit buffer limits how many
        // are hurt.
        go->GetTransform()->SetPosition({(i % 8) * 0.3f - 1.0f, 0.2f, (i / 8) * 0.3f - 0.6f});
        go->SetActive(false);
        auto* d = go->AddComponent<Damageable>();
        // Teams alternate, 20 targets each. With 32 of 40 hit at most 8 are spared, so at least 12
        // of the blast's own team are hurt whatever order the hits come in.
        d->SetTeamField(i % 2 ? Team::Player : Team::Enemy);
        d->SetMAXHp(10);
        auto* c = go->AddComponent<SphereCollider>();
        c->SetRadius(0.1f);
        go->SetActive(true);
        targets.push_back(d);
    }
    // No frame runs between placing the targets and the blast, so the physics scene has to be
    // given their positions here.
    Physics::SyncTransforms();
    SceneObject* e = SceneObject::Create("Explosion");
    // A sphere of radius 2 around this point would end at y = 1, above the targets, so they are
    // hurt only because the blast reaches downwards.
    e->GetTransform()->SetPosition({0, 3, 0});
    auto* boom = e->AddComponent<Explosion>();
    boom->SetRadius(2.0f);
    boom->AttackTeam = Team::Enemy;
    boom->Boom();
    int hurt = 0, hurtFriends = 0;
    for (Damageable* d : targets)
        if (d->HP() < 10) {
            ++hurt;
            // Exactly 5 lost means each target was hit once; a second hit would take it lower.
            EXPECT_EQ(d->HP(), 5);
            hurtFriends += d->CurrentTeam() == Team::Enemy ? 1 : 0;
        }
    EXPECT_EQ(hurt, Explosion::kMaxHits) << "the hit buffer holds 32";
    EXPECT_GT(hurtFriends, 0) << "the blast is not aimed: its own team is hurt too";
}

TEST_F(BodyAndEffectsTest, BloodEmitorKeepsOnlyTheLastSetAndBloadEmitorDropsOnePerLoss) {
    SceneObject* blood = SceneObject::Create("BloodTemplate");
    blood->SetActive(false);
    SceneObject* root = SceneObject::Create("Emitter");
    root->SetActive(false);
    auto* d = root->AddComponent<Damageable>();
    d->SetTeamField(Team::Enemy);
    d->SetMAXHp(5);
    auto* emitter = root->AddComponent<BloodEmitor>();
    auto* drops = root->AddComponent<BloadEmitor>();
    LoadContext ctx;
    ctx.localObjects[1] = blood;
    // Both entries name the same template, so each Emit makes a set of two copies.
    ReadFields(*emitter, Json::parse(R"({"_spawnedPrefabs": [{"$ref": 1}, {"$ref": 1}]})"), ctx);
    ReadFields(*drops, Json::parse(R"({"_bloadPrefab": {"$ref": 1}})"), ctx);
    root->SetActive(true);
    emitter->Emit();
    emitter->Emit();
    EXPECT_EQ(emitter->InstanceCount(), 2u);
    // Destroyed objects leave at the frame's end, so the children are counted only after a tick.
    Frames(1);
    EXPECT_EQ(root->GetTransform()->ChildCount(), 2) << "the first set was destroyed";

    auto countCopies = [] {
        int n = 0;
        // Copies keep the template's name and the template is a root itself, so only the
        // difference from `before` is meaningful. The emitter's copies are children of `root` and
        // are not counted.
        for (SceneObject* r : internal::LoadedRoots()) n += r->Name() == "BloodTemplate" ? 1 : 0;
        return n;
    };
    const int before = countCopies();
    // The hit points go from 5 to 4 to 1, and the last call takes nothing, so two drops are
    // expected and the owner stays alive.
    d->TryDealDamage(1, Team::Player);
    d->TryDealDamage(3, Team::Player);
    d->TryDealDamage(0, Team::Player);
    EXPECT_EQ(countCopies(), before + 2) << "one drop per loss of hit points, none without a loss";
}

// The shipped drop is one-shot: it lives its time, goes back to the effects' pool and the next
// loss takes the same object out again instead of making a new one.
TEST_F(BodyAndEffectsTest, TheShippedBloodDropComesFromThePoolAndGoesBackAfterItsTime) {
    SceneObject* blood = Resources::Load<SceneObject>("Prefabs/Effects/Blood");
    ASSERT_NE(blood, nullptr);
    SceneObject* root = SceneObject::Create("Emitter");
    root->SetActive(false);
    auto* d = root->AddComponent<Damageable>();
    d->SetTeamField(Team::Enemy);
    d->SetMAXHp(5);
    auto* drops = root->AddComponent<BloadEmitor>();
    LoadContext ctx;
    ctx.localObjects[1] = blood;
    ReadFields(*drops, Json::parse(R"({"_bloadPrefab": {"$ref": 1}})"), ctx);
    root->SetActive(true);
    // Looks for an active root with the prefab's name; a drop that is back in the pool is inactive
    // and is passed over.
    auto dropOut = [&]() -> SceneObject* {
        for (SceneObject* r : internal::LoadedRoots())
            if (r->Name() == blood->Name() && r->ActiveInHierarchy()) return r;
        return nullptr;
    };
    // The pool is shared, so its use is compared with this starting count rather than with zero.
    const int out = SpellObjectPool::InUse();
    d->TryDealDamage(1, Team::Player);
    SceneObject* first = dropOut();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SpellObjectPool::InUse(), out + 1);
    // The drop is still out after one second and gone after two, so its lifetime may be tuned
    // between those without breaking the test.
    Seconds(1.0f);
    EXPECT_EQ(dropOut(), first) << "it lives its time";
    Seconds(1.0f);
    EXPECT_EQ(dropOut(), nullptr);
    EXPECT_EQ(SpellObjectPool::InUse(), out) << "back in the pool";
    d->TryDealDamage(1, Team::Player);
    // The same pointer proves reuse; a newly made drop would have another address while the first
    // still exists.
    EXPECT_EQ(dropOut(), first) << "the next loss takes it out again";
}

TEST_F(BodyAndEffectsTest, RepulsionUsesTheFirstParameterHorizontallyAndDecays) {
    SceneObject* go = SceneObject::Create("Pushed");
    go->SetActive(false);
    auto* rb = go->AddComponent<Rigidbody>();
    // Without gravity the punch is the only thing that moves the body, which the velocity check at
    // the end relies on.
    rb->SetUseGravity(false);
    go->AddComponent<SphereCollider>();
    auto* effect = go->AddComponent<RepulsionDamagableEffect>();
    auto* direction = go->AddComponent<RagdollDirectionDamagableEffect>();
    go->SetActive(true);
    // The first gives (1, 5, 0) * 2: the repulsion drops the height and keeps (2, 0, 0), while the
    // ragdoll direction keeps (2, 10, 0). The second points along z, so any use of it would show
    // there.
    const RepulsionParameter first({1, 5, 0}, 2), second({0, 0, 9}, 3);
    const IDamageParameter* params[] = {&first, &second};
    effect->TakeDamage(1, Team::Player, params);
    direction->TakeDamage(1, Team::Player, params);
    EXPECT_EQ(effect->CurrentPunchForce(), Vector3(2, 0, 0));
    EXPECT_EQ(direction->RagdollPower(), Vector3(2, 10, 0));
    Frames(3);  // at least one physics step
    EXPECT_LT(effect->CurrentPunchForce().x, 2.0f);
    // The two bounds ask for a gradual decay: some force must be gone after a few frames, but less
    // than a quarter of it.
    EXPECT_GT(effect->CurrentPunchForce().x, 1.5f);
    EXPECT_NEAR(rb->Velocity().x, effect->CurrentPunchForce().x, 1e-3f) << "the velocity is the punch";
}
