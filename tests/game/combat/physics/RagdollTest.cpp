/*
 * Checks how a jointed body changes between animated (kinematic) and simulated, at two levels.
 * Entity builds a row of box parts plus a centre body, on which the tests run Ragdoll and
 * EntityPhysics: mass sharing, pushes at a point, batch changes and listing in the locator.
 * BoneRig and RagdollHandler cover skeletons, where parameters are looked up by bone type and
 * constraints are saved when a bone starts. Code that depends on Start needs an Engine tick first,
 * while Physics::Simulate moves the bodies without a frame.
 */
#include <gtest/gtest.h>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "game/combat/BonePhysics.h"
#include "game/combat/CombatPhysicsTypes.h"
#include "game/combat/EntityPhysics.h"
#include "game/combat/Ragdoll.h"
#include "tests/support/GameFixture.h"

using namespace engine;
using namespace game;

namespace {

// Counts a ragdoll's switch reactions. The delegates are bound to the probe's address, so it has
// to exist whenever the ragdoll is switched.
struct ReactionProbe {
    int enabled = 0, disabled = 0;
    void OnOn() { ++enabled; }
    void OnOff() { ++disabled; }
};

class RagdollTest : public testsupport::GameFixture {
  protected:
    RagdollTest() : GameFixture("ragdoll") {}
    void SetUp() override {
        GameFixture::SetUp();
        // Matches the 0.02 passed to Simulate and Tick in these tests, so one tick stands for one
        // fixed step.
        Time::SetFixedDeltaTime(0.02f);
        SceneLoader::CreateScene("RagdollTest");
    }

    // An entity of `n` box parts in a row along X, one metre apart, plus a centre body.
    EntityPhysics* Entity(int n) {
        // Every call replaces root and center, so afterwards they refer to the newest entity.
        root = SceneObject::Create("Enemy");
        auto* ep = root->AddComponent<EntityPhysics>();
        for (int i = 0; i < n; ++i) {
            auto* part = SceneObject::Create("Part" + std::to_string(i), root->GetTransform());
            part->GetTransform()->SetPosition({static_cast<float>(i), 1, 0});
            // Colliders and Bodies are filled in the same pass, so index i means the part at x = i
            // in both lists.
            ep->Colliders.emplace_back(part->AddComponent<BoxCollider>());
            auto* rb = part->AddComponent<Rigidbody>();
            // The parts start kinematic and hang still until a test switches them, which makes a
            // later fall a proof of the switch.
            rb->SetIsKinematic(true);
            ep->Bodies.emplace_back(rb);
        }
        auto* hips = SceneObject::Create("Hips", root->GetTransform());
        hips->GetTransform()->SetPosition({0, 3, 0});
        hips->AddComponent<SphereCollider>();
        // The centre body is kept out of ep->Bodies, so batch operations do not reach it and the
        // mass share is not divided by it. A ragdoll gets it separately through SetCenterBody.
        center = hips->AddComponent<Rigidbody>();
        return ep;
    }
    SceneObject* root = nullptr;
    Rigidbody* center = nullptr;
};

TEST_F(RagdollTest, SwitchingSharesTheMassAndFlipsKinematicAndGravityEitherWay) {
    EntityPhysics* ep = Entity(10);
    auto* ragdoll = root->AddComponent<Ragdoll>();
    ragdoll->SetEntityPhysics(ep);
    ragdoll->SetCenterBody(center);
    ragdoll->SetMass(20);
    ReactionProbe probe;
    ragdoll->GetEvents().OnEnable.AddListener(Delegate<void()>(&probe, &ReactionProbe::OnOn));
    ragdoll->GetEvents().OnDisable.AddListener(Delegate<void()>(&probe, &ReactionProbe::OnOff));
    // The sequence contains real changes in both directions as well as repeats of the current
    // state, since a repeat must leave the bodies correct too.
    for (bool on : {true, false, false, true, true}) {
        ragdoll->SetIsActive(on);
        EXPECT_EQ(ragdoll->IsActive(), on);
        for (auto& rb : ep->Bodies) {
            // The total of 20 is divided by the ten listed parts, giving 2 each. The centre body
            // receives the same share on top of that.
            EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
            EXPECT_EQ(rb->IsKinematic(), !on);
            EXPECT_EQ(rb->UseGravity(), on);
        }
        EXPECT_FLOAT_EQ(center->Mass(), 2.0f);
        EXPECT_EQ(center->IsKinematic(), !on);
    }
    // The same state again still raises its reaction.
    EXPECT_EQ(probe.enabled, 3);
    // Two of the five calls were false, the second being a repeat.
    EXPECT_EQ(probe.disabled, 2);
    // The sequence ended active, so Switch turns the ragdoll off.
    ragdoll->Switch();
    EXPECT_FALSE(ragdoll->IsActive());
    ragdoll->SetMass(40);  // parts get the new share at once, the centre body at the next switch
    EXPECT_FLOAT_EQ(ep->Bodies[3]->Mass(), 4.0f);
    EXPECT_FLOAT_EQ(center->Mass(), 2.0f);
    // The result is the share of one part, 40 / 10 = 4, not the total mass.
    EXPECT_FLOAT_EQ(ragdoll->CalculateMass(), 4.0f);
}

TEST_F(RagdollTest, CreationSwitchesToTheConfiguredStateAndAnActiveRagdollFalls) {
    EntityPhysics* ep = Entity(3);
    auto* ragdoll = root->AddComponent<Ragdoll>();
    EXPECT_FALSE(ragdoll->IsActive());
    ragdoll->SetEntityPhysics(ep);
    ragdoll->SetCenterBody(center);
    ragdoll->ActivateRagdoll(false);
    // The height is taken after activation. The parts were built kinematic, so any drop below it
    // shows that activation released them and gave them gravity.
    const float y = ep->Bodies[1]->Position().y;
    Physics::Simulate(0.02f);
    Physics::Simulate(0.02f);
    EXPECT_LT(ep->Bodies[1]->Position().y, y);
    ragdoll->DisableRagdoll(true);
    EXPECT_TRUE(ep->Bodies[1]->IsKinematic());
}

TEST_F(RagdollTest, NearestPartTakesThePushAndTiesGoToTheFirstListed) {
    EntityPhysics* ep = Entity(4);
    auto* ragdoll = root->AddComponent<Ragdoll>();
    ragdoll->SetEntityPhysics(ep);
    ragdoll->SetCenterBody(center);
    ragdoll->SetIsActive(true);
    Physics::Simulate(0.02f);
    struct Case {
        // The expected value is an index into ep->Bodies, which equals the part's x position.
        Vector3 point;
        int expected;
    };
    // The point at x = 1.5 is 0.5 m from parts 1 and 2, and the one at x = 2.5 is equally far from
    // parts 2 and 3, because the 5 m along z adds the same to both. The lower index wins in both
    // cases.
    const Case cases[] = {{{0.1f, 1, 0}, 0}, {{2.9f, 1, 0}, 3}, {{1.5f, 1, 0}, 1}, {{2.5f, 1, 5}, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ep->GetNearestLimb(c.point), ep->Bodies[static_cast<size_t>(c.expected)].Get());
    for (auto& rb : ep->Bodies) rb->SetUseGravity(false);
    ragdoll->AddForceInPoint({1.5f, 1, 0}, {0, 0, 10});  // equally near parts 1 and 2
    // The velocity is read without a simulation step in between, so the push has to act at once.
    EXPECT_GT(ep->Bodies[1]->Velocity().z, 1.0f);
    EXPECT_FLOAT_EQ(ep->Bodies[2]->Velocity().z, 0.0f);
}

TEST_F(RagdollTest, AnEntityWithoutPartsUsesTheCentreBody) {
    EntityPhysics* ep = Entity(0);
    // With no parts there is no nearest limb. The null result is what makes the centre body take
    // the push further down.
    EXPECT_EQ(ep->GetNearestLimb({0, 0, 0}), nullptr);
    auto* ragdoll = root->AddComponent<Ragdoll>();
    ragdoll->SetEntityPhysics(ep);
    ragdoll->SetCenterBody(center);
    ragdoll->SetMass(12);
    // The whole mass goes to the centre body here; sharing it among zero parts would be a division
    // by zero.
    EXPECT_FLOAT_EQ(ragdoll->CalculateMass(), 12.0f);
    ragdoll->SetIsActive(true);
    EXPECT_FLOAT_EQ(center->Mass(), 12.0f);
    center->SetUseGravity(false);
    ragdoll->AddForceInPoint({5, 5, 5}, {12, 0, 0});
    // A push of 12 on a mass of 12 changes the speed by 1 m/s, so it acts as an impulse and is not
    // scaled by the time step.
    EXPECT_NEAR(center->Velocity().x, 1.0f, 1e-4f);
}

TEST_F(RagdollTest, EntityPhysicsBatchOperations) {
    EntityPhysics* ep = Entity(3);
    // Comes first because the velocity and force checks below need bodies that are no longer
    // kinematic.
    ep->Enable();
    for (auto& rb : ep->Bodies) EXPECT_FALSE(rb->IsKinematic());
    for (auto& c : ep->Colliders) EXPECT_TRUE(c->Enabled());
    ep->SetVelocity({1, 2, 3});
    EXPECT_FLOAT_EQ(ep->Bodies[2]->Velocity().y, 2.0f);
    ep->ResetVelocity();
    EXPECT_FLOAT_EQ(ep->Bodies[2]->Velocity().y, 0.0f);
    ep->FreezePosition();
    EXPECT_EQ(ep->Bodies[0]->Constraints(), FreezePosition);
    ep->FreezeRotation();
    // The position freeze set just before is gone, so each freeze call replaces the constraints
    // and does not add to them.
    EXPECT_EQ(ep->Bodies[1]->Constraints(), FreezeRotation);
    ep->UnfreezeAll();
    EXPECT_EQ(ep->Bodies[2]->Constraints(), RigidbodyConstraintsNone);
    ep->AddForce({0, 0, 5}, ForceMode::VelocityChange);
    // A velocity change ignores mass, and the velocity was reset before, so the result is exactly
    // 5.
    EXPECT_FLOAT_EQ(ep->Bodies[0]->Velocity().z, 5.0f);
    ep->Disable();
    for (auto& rb : ep->Bodies) EXPECT_TRUE(rb->IsKinematic());
    for (auto& c : ep->Colliders) EXPECT_FALSE(c->Enabled());
    RaycastHit hit;
    // The ray runs down through the part at x = 1 and would hit it if its collider were on. It
    // passes beside the hips at x = 0, whose collider is not in the list and was not disabled.
    EXPECT_FALSE(Physics::Raycast({1, 10, 0}, Vec3::Down, hit, 20, Physics::AllLayers));
}

TEST_F(RagdollTest, LocatorListsEachEntityOnceFromItsStartUntilItIsDestroyed) {
    auto* locGo = SceneObject::Create("Locator");
    auto* loc = locGo->AddComponent<PhysicsEntityLocator>();
    // The locator is available as the instance as soon as the component is added, before any
    // frame. Entities rely on this when they start.
    EXPECT_EQ(PhysicsEntityLocator::Instance(), loc);
    EntityPhysics* ep = Entity(1);
    Engine::Instance().Tick(0.02);  // Start runs before the first frame
    ASSERT_EQ(loc->Observers.size(), 1u);
    // The entity was already listed by its own start, so registering it by hand must not add a
    // duplicate.
    loc->Register(ep);
    EXPECT_EQ(loc->Observers.size(), 1u);
    // Destroying the entity takes it off the list, so the locator is not left with a dead entry.
    Object::DestroyImmediate(ep->GetSceneObject());
    EXPECT_TRUE(loc->Observers.empty());
    Object::DestroyImmediate(locGo);
    EXPECT_EQ(PhysicsEntityLocator::Instance(), nullptr);
    // Without a locator an entity still starts (it is just not listed).
    Entity(1);
    Engine::Instance().Tick(0.02);
}

TEST_F(RagdollTest, BoneParametersApplyByTypeAndSkipBonesWithoutAnEntry) {
    auto* rootGo = SceneObject::Create("Skeleton");
    auto* handler = rootGo->AddComponent<RagdollHandler>();
    std::vector<BonePhysics*> bps;
    // The foot is included on purpose: the parameter set has no record for it, which tests the
    // bone that must stay untouched.
    for (BoneType t : {BoneType::Pelvis, BoneType::LeftKnee, BoneType::LeftFoot}) {
        auto* go = SceneObject::Create("Bone", rootGo->GetTransform());
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        // A mass of 7 is used by none of the records edited below, so finding it again on the foot
        // proves that nothing was applied.
        rb->SetMass(7);
        rb->SetIsKinematic(true);
        go->AddComponent<CharacterJoint>();
        auto* bp = go->AddComponent<BonePhysics>();
        bp->ragdollType = t;
        bps.push_back(bp);
        auto* bone = go->AddComponent<Bone>();
        handler->bones.emplace_back(bone);
    }
    // The links read below, from bone to handler and from Bone to its BonePhysics, are checked
    // after this tick has started the components.
    Engine::Instance().Tick(0.02);
    EXPECT_EQ(bps[0]->mainHandler.Get(), handler);  // filled like the editor does
    ASSERT_EQ(handler->bones[0]->Physics(), bps[0]);

    auto* params = new RagdollBodyParameters();
    // The data is a list of records that carry their type. The indexes used below depend on its
    // order: 0 is the pelvis and 2 the left knee.
    ASSERT_EQ(params->data.size(), 11u);  // no feet
    EXPECT_EQ(params->data[3].type, BoneType::RightHips);
    params->data[0].mass = 5;
    params->data[2].mass = 1.5f;  // LeftKnee
    params->data[2].swing1.limit = 33;
    params->data[2].lowTwist.limit = -15;
    handler->SetParameters(params);
    EXPECT_EQ(handler->Parameters(), params);
    EXPECT_FLOAT_EQ(bps[0]->attachedRigidbody->Mass(), 5.0f);
    EXPECT_FLOAT_EQ(bps[1]->attachedRigidbody->Mass(), 1.5f);
    EXPECT_FLOAT_EQ(bps[1]->attachedJoint->Swing1Limit().limit, 33.0f);
    EXPECT_FLOAT_EQ(bps[1]->attachedJoint->LowTwistLimit().limit, -15.0f);
    EXPECT_FLOAT_EQ(bps[2]->attachedRigidbody->Mass(), 7.0f);  // the foot has no entry

    // Bones that are not named stay as they were, so the pelvis remains kinematic.
    handler->ActivateAny({BoneType::LeftKnee});
    EXPECT_TRUE(bps[0]->attachedRigidbody->IsKinematic());
    EXPECT_FALSE(bps[1]->attachedRigidbody->IsKinematic());
    // Unlike ActivateAny this releases the unnamed bones as well, but freezes their rotation. The
    // foot therefore becomes dynamic with FreezeRotation, while the named pelvis may turn.
    handler->ActivateAnyRotate({BoneType::Pelvis});
    EXPECT_EQ(bps[0]->attachedRigidbody->Constraints(), RigidbodyConstraintsNone);
    EXPECT_EQ(bps[2]->attachedRigidbody->Constraints(), FreezeRotation);
    EXPECT_FALSE(bps[2]->attachedRigidbody->IsKinematic());
    // Makes the bones kinematic again and also removes the rotation freeze left by the previous
    // call.
    handler->DeactivateAll();
    EXPECT_TRUE(bps[2]->attachedRigidbody->IsKinematic());
    EXPECT_EQ(bps[2]->attachedRigidbody->Constraints(), RigidbodyConstraintsNone);
    bps[0]->SetParameters(nullptr);  // nothing happens
    Object::DestroyImmediate(params);
}

// A skeleton of bones with bodies, colliders and joints under a handler.
class BoneRig {
  public:
    BoneRig() {
        root = SceneObject::Create("Skeleton");
        handler = root->AddComponent<RagdollHandler>();
    }
    // Builds one complete bone and lists it in the handler. Call it before the tick that starts
    // the bones, because the constraints set here are what the start saves.
    BonePhysics* Add(BoneType type, int constraints) {
        auto* go = SceneObject::Create("Bone", root->GetTransform());
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        go->AddComponent<CharacterJoint>();
        auto* bp = go->AddComponent<BonePhysics>();
        bp->ragdollType = type;
        rb->SetConstraints(constraints);  // after creation, before the start
        handler->bones.emplace_back(go->AddComponent<Bone>());
        return bp;
    }
    // Both are plain pointers into the scene; the rig does not destroy them.
    SceneObject* root;
    RagdollHandler* handler;
};

TEST_F(RagdollTest, BonesKeepTheConstraintsTheyStartedWithAndActivateAllGivesThemBack) {
    BoneRig rig;
    struct Case {
        BoneType type;
        int atStart;
    };
    // The start values range from nothing frozen, through a mixed mask and one whole group, to
    // everything frozen. Resetting the bones to one common value would fail at least three of
    // them.
    const Case cases[] = {{BoneType::Pelvis, RigidbodyConstraintsNone},
                          {BoneType::LeftKnee, FreezePositionY | FreezeRotationX},
                          {BoneType::Head, FreezeRotation},
                          {BoneType::RightFoot, FreezeAll}};
    std::vector<BonePhysics*> bps;
    for (const Case& c : cases) bps.push_back(rig.Add(c.type, c.atStart));
    Engine::Instance().Tick(0.02);  // the bones start
    for (size_t i = 0; i < bps.size(); ++i) {
        EXPECT_EQ(bps[i]->constraints, cases[i].atStart) << i;
        // Gives every body a value that differs from its saved one, so ActivateAll has to write
        // the constraints and cannot pass by leaving them alone.
        bps[i]->attachedRigidbody->SetConstraints(FreezePositionZ);  // changed later: not saved
    }
    // A further frame runs with the changed constraints, which must not replace the saved ones.
    Engine::Instance().Tick(0.02);
    rig.handler->ActivateAll();
    for (size_t i = 0; i < bps.size(); ++i) {
        EXPECT_FALSE(bps[i]->attachedRigidbody->IsKinematic()) << i;
        EXPECT_EQ(bps[i]->attachedRigidbody->Constraints(), cases[i].atStart) << i;
    }
    // Simulated, the pelvis falls; the fully frozen foot stays where it is.
    const float pelvisY = bps[0]->attachedRigidbody->Position().y;
    const Vector3 foot = bps[3]->attachedRigidbody->Position();
    for (int i = 0; i < 10; ++i) Physics::Simulate(0.02f);
    EXPECT_LT(bps[0]->attachedRigidbody->Position().y, pelvisY - 0.01f);
    // Exact comparison is fine here: with every axis frozen the body must not move at all, even
    // though it is not kinematic.
    EXPECT_EQ(bps[3]->attachedRigidbody->Position(), foot);
    // Frozen against turning, then all given back again.
    rig.handler->ActivateAnyRotate({BoneType::LeftKnee});
    // The named knee gets its own mask back, FreezePositionY with FreezeRotationX, and is not
    // simply set free. The other two checked bones have their masks replaced by FreezeRotation.
    EXPECT_EQ(bps[1]->attachedRigidbody->Constraints(), cases[1].atStart);
    EXPECT_EQ(bps[2]->attachedRigidbody->Constraints(), FreezeRotation);
    EXPECT_EQ(bps[0]->attachedRigidbody->Constraints(), FreezeRotation);
    rig.handler->DeactivateAll();
    rig.handler->ActivateAll();
    for (size_t i = 0; i < bps.size(); ++i)
        EXPECT_EQ(bps[i]->attachedRigidbody->Constraints(), cases[i].atStart) << i;
    // A bone without a body is passed over.
    auto* loose = SceneObject::Create("Loose", rig.root->GetTransform());
    // This object has a BonePhysics but no Rigidbody, and the entry added after it is an empty
    // reference. The handler has to get past both.
    loose->AddComponent<BonePhysics>();
    rig.handler->bones.emplace_back(loose->AddComponent<Bone>());
    rig.handler->bones.emplace_back();
    // There is no value to compare; the test passes if the call returns.
    rig.handler->ActivateAll();
}

TEST_F(RagdollTest, BoneParametersSetTheMaterialAndEveryJointLimitFromTheirOwnRecord) {
    BoneRig rig;
    BonePhysics* knee = rig.Add(BoneType::LeftKnee, RigidbodyConstraintsNone);
    // The second bone receives a record that is left at its defaults, so a value that leaks from
    // the knee's record shows up here.
    BonePhysics* head = rig.Add(BoneType::Head, RigidbodyConstraintsNone);
    Engine::Instance().Tick(0.02);
    auto* rubber = new PhysicMaterial();
    rubber->bounciness = 0.9f;
    auto* params = new RagdollBodyParameters();
    // Returns a reference into params->data, so the changes made through k below edit the
    // parameter set itself. A type without a record throws and ends the test.
    auto entry = [params](BoneType t) -> RagdollBoneParameters& {
        for (auto& e : params->data)
            if (e.type == t) return e;
        throw std::logic_error("no entry");
    };
    RagdollBoneParameters& k = entry(BoneType::LeftKnee);
    k.physicsMaterial.Reset(rubber);
    k.drag = 0.5f;
    k.angularDrag = 2.0f;
    k.useGravity = false;
    // Every limit gets values of its own, so that a limit taken for another shows.
    struct Limit {
        // Each row pairs a record field with the joint getter that must return it, so one loop can
        // fill and another can check the four limits.
        LimitSettings RagdollBoneParameters::*field;
        const SoftJointLimit& (CharacterJoint::*read)() const;
        float base;
    };
    const Limit limits[] = {{&RagdollBoneParameters::swing1, &CharacterJoint::Swing1Limit, 10},
                            {&RagdollBoneParameters::swing2, &CharacterJoint::Swing2Limit, 20},
                            {&RagdollBoneParameters::lowTwist, &CharacterJoint::LowTwistLimit, -30},
                            {&RagdollBoneParameters::highTwist, &CharacterJoint::HighTwistLimit, 40}};
    for (const Limit& l : limits) {
        // The values are derived from the base. Low twist, for example, gets limit -30, bounciness
        // 0.3 and contact distance 0.03; abs keeps the last two positive for its negative base.
        LimitSettings& ls = k.*(l.field);
        ls.limit = l.base;
        ls.bounciness = 0.01f * std::abs(l.base);
        ls.contactDistance = 0.001f * std::abs(l.base);
    }
    // Setting a material first makes the null check below meaningful, as the collider would
    // otherwise have had nothing to clear.
    head->_collider->SetMaterial(rubber);  // the head's record has no material: it is cleared
    rig.handler->SetParameters(params);

    EXPECT_EQ(knee->_collider->Material(), rubber);
    EXPECT_EQ(head->_collider->Material(), nullptr);
    Rigidbody* rb = knee->attachedRigidbody.Get();
    EXPECT_FLOAT_EQ(rb->Drag(), 0.5f);
    EXPECT_FLOAT_EQ(rb->AngularDrag(), 2.0f);
    EXPECT_FALSE(rb->UseGravity());
    // The knee's record turned gravity off; the head keeps it because its own record still has the
    // default.
    EXPECT_TRUE(head->attachedRigidbody->UseGravity());
    for (const Limit& l : limits) {
        const SoftJointLimit& got = (knee->attachedJoint.Get()->*(l.read))();
        EXPECT_FLOAT_EQ(got.limit, l.base);
        EXPECT_FLOAT_EQ(got.bounciness, 0.01f * std::abs(l.base)) << l.base;
        EXPECT_FLOAT_EQ(got.contactDistance, 0.001f * std::abs(l.base)) << l.base;
        // The head's record was never given limits, so zero is expected for all four, and a knee
        // value here would mean the records were mixed up.
        EXPECT_FLOAT_EQ((head->attachedJoint.Get()->*(l.read))().limit, 0.0f) << "the head's own record";
    }
    Object::DestroyImmediate(params);
    Object::DestroyImmediate(rubber);
}

}  // namespace
