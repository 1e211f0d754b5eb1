#include "PhysicsTestSupport.h"

using namespace engine;
using phystest::PhysicsFixture;

namespace {

class RigidbodyTest : public PhysicsFixture {};

TEST_F(RigidbodyTest, BodiesFallAndComeToRestOnTheGround) {
    Ground();
    Rigidbody* box = Box({0, 5, 0});
    Rigidbody* ball = Ball({3, 2, 0}, 0.25f);
    Frames(300);  // 6 s of game time through the engine's fixed steps
    EXPECT_NEAR(box->GetTransform()->Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.25f, 0.02f);
    EXPECT_NEAR(box->GetTransform()->Position().x, 0.0f, 0.01f);
    EXPECT_LT(glm::length(box->Velocity()), 0.05f);
    // Resting bodies fall asleep and stay where they are.
    Frames(200);
    EXPECT_TRUE(box->IsSleeping());
    EXPECT_NEAR(box->GetTransform()->Position().y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, TransformWritesTeleportAndScaleRescalesTheShape) {
    Ground();
    Rigidbody* box = Box({0, 0.5f, 0});
    Steps(5);
    box->GetTransform()->SetPosition({4, 3, 1});
    Steps(1);
    EXPECT_NEAR(box->Position().x, 4.0f, 1e-3f);
    EXPECT_LT(box->Position().y, 3.0f);  // it started falling from there
    EXPECT_GT(box->Position().y, 2.9f);

    Collider* c = box->GetSceneObject()->GetComponent<Collider>();
    box->GetTransform()->SetLocalScale({0.25f, 0.25f, 0.25f});
    Physics::SyncTransforms();
    EXPECT_NEAR(c->Bounds().Size().x, 0.25f, 0.02f);
    Steps(200);
    EXPECT_NEAR(box->GetTransform()->Position().y, 0.125f, 0.02f);
}

TEST_F(RigidbodyTest, ParentMovesReachChildBodiesAndChildCollidersJoinTheParentBody) {
    auto* root = SceneObject::Create("Root");
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* child = SceneObject::Create("Part", root->GetTransform());
    child->GetTransform()->SetLocalPosition({2, 0, 0});
    auto* sc = child->AddComponent<SphereCollider>();
    Steps(1);
    EXPECT_EQ(sc->AttachedRigidbody(), rb);
    EXPECT_NEAR(sc->Bounds().center.x, 2.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 5, 0}, Vec3::Down, hit));
    EXPECT_EQ(hit.collider, sc);
    EXPECT_EQ(hit.rigidbody, rb);

    root->GetTransform()->SetPosition({0, 0, 10});
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({2, 5, 10}, Vec3::Down, hit));
    EXPECT_EQ(hit.collider, sc);
    // Without a body of its own the collider becomes static when the body goes.
    Object::DestroyImmediate(rb);
    Steps(1);
    EXPECT_EQ(sc->AttachedRigidbody(), nullptr);
    ASSERT_TRUE(Physics::Raycast({2, 5, 10}, Vec3::Down, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
}

// A body under a parent with its collider on a child object (a ragdoll's limb): the step moving
// them together leaves the body as it is, so it settles and sleeps; the child moved against it
// moves the shape.
TEST_F(RigidbodyTest, ABodyWithAChildColliderSleepsOnceAtRestAndFollowsTheChildsOwnMoves) {
    Ground();
    auto* character = SceneObject::Create("Character");
    character->GetTransform()->SetPositionAndRotation({0.7f, 0.2f, -0.4f}, Quat::Euler({0, 63, 0}));
    auto* limb = SceneObject::Create("Limb", character->GetTransform());
    limb->GetTransform()->SetPositionAndRotation({0, 3, 0}, Quat::Euler({20, 35, 10}));
    auto* rb = limb->AddComponent<Rigidbody>();
    auto* part = SceneObject::Create("Part", limb->GetTransform());
    part->GetTransform()->SetLocalPositionAndRotation({0.3f, 0.1f, 0}, Quat::Euler({0, 0, 30}));
    part->AddComponent<BoxCollider>()->SetSize({0.6f, 0.3f, 0.3f});
    Steps(1);
    rb->SetAngularVelocity({3, 1, 2});  // tumbles down, every step moving both transforms
    Frames(600);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_LT(limb->GetTransform()->Position().y, 0.6f);

    rb->SetUseGravity(false);
    rb->WakeUp();
    part->GetTransform()->SetLocalPosition({0, 0, 0});
    part->GetTransform()->SetPosition(limb->GetTransform()->Position() + Vector3(0, 4, 0));
    Steps(1);
    RaycastHit hit;
    const Vector3 above = part->GetTransform()->Position() + Vector3(0, 3, 0);
    ASSERT_TRUE(Physics::Raycast(above, Vec3::Down, hit));
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_GT(hit.point.y, limb->GetTransform()->Position().y + 3.5f);
}

TEST_F(RigidbodyTest, KinematicMovesLandInThePhysicsStepAndPushBodies) {
    Ground();
    auto* pusherGo = SceneObject::Create("Pusher");
    pusherGo->GetTransform()->SetPosition({-2, 0.5f, 0});
    pusherGo->AddComponent<BoxCollider>();
    auto* pusher = pusherGo->AddComponent<Rigidbody>();
    pusher->SetIsKinematic(true);
    Rigidbody* box = Box({0, 0.5f, 0});
    Steps(10);
    const float boxStart = box->Position().x;

    pusher->MovePosition({-1.9f, 0.5f, 0});
    EXPECT_FLOAT_EQ(pusherGo->GetTransform()->Position().x, -2.0f);  // not before the step
    Steps(1);
    EXPECT_NEAR(pusherGo->GetTransform()->Position().x, -1.9f, 1e-5f);
    EXPECT_NEAR(pusher->Position().x, -1.9f, 1e-5f);
    for (int i = 2; i <= 40; ++i) {
        pusher->MovePosition({-2.0f + 0.1f * static_cast<float>(i), 0.5f, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->Position().x, 2.0f, 1e-4f);
    EXPECT_GT(box->Position().x, boxStart + 2.5f);   // shoved along
    EXPECT_NEAR(pusher->Position().y, 0.5f, 1e-5f);  // kinematic: no gravity, no push back
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheirDefinitionSays) {
    struct Case {
        ForceMode mode;
        float mass;
        float expected;  // velocity after one 0.02 s step under a 10 N / 10 unit push
    };
    const Case cases[] = {
        {ForceMode::Force, 2, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 2, 10.0f * 0.02f},
        {ForceMode::Impulse, 2, 10.0f / 2},
        {ForceMode::VelocityChange, 2, 10.0f},
    };
    for (const Case& c : cases) {
        Rigidbody* rb = Box({0, 10, 0}, {1, 1, 1}, c.mass);
        rb->SetUseGravity(false);
        rb->AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
        Object::DestroyImmediate(rb->GetSceneObject());
    }
}

TEST_F(RigidbodyTest, ConstraintsFreezeAxesAndKinematicBodiesIgnoreForces) {
    Rigidbody* rb = Box({0, 10, 0});
    rb->SetConstraints(FreezePositionY | FreezeRotation);
    rb->AddForce({5, 0, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 0, 50}, ForceMode::VelocityChange);
    Steps(20);
    EXPECT_NEAR(rb->Position().y, 10.0f, 1e-4f);
    EXPECT_GT(rb->Position().x, 1.5f);
    EXPECT_LT(Quat::Angle(rb->Rotation(), Quat::Identity()), 0.01f);

    Rigidbody* k = Box({5, 10, 0});
    k->SetIsKinematic(true);
    Rigidbody* k2 = Box({9, 10, 0});
    k2->SetIsKinematic(true);
    {
        phystest::LogCapture log;
        k->AddForce({0, 100, 0}, ForceMode::Impulse);
        k->AddForce({0, 100, 0}, ForceMode::Impulse);
        k->AddTorque({0, 10, 0});
        k2->AddForceAtPosition({0, 100, 0}, {9, 10, 0}, ForceMode::Impulse);
        EXPECT_EQ(log.Count("is kinematic"), 2) << "once per body:\n" << log.Text();
    }
    k->SetVelocity({0, 5, 0});
    Steps(10);
    EXPECT_FLOAT_EQ(k->Position().y, 10.0f);
    // Switching back simulates it again, from where it is.
    k->SetIsKinematic(false);
    Steps(10);
    EXPECT_LT(k->Position().y, 9.9f);
}

TEST_F(RigidbodyTest, AutoSimulationOffStepsOnlyOnDemand) {
    Rigidbody* rb = Ball({0, 10, 0});
    Physics::SetAutoSimulation(false);
    Frames(10);
    EXPECT_FLOAT_EQ(rb->GetTransform()->Position().y, 10.0f);
    Physics::Simulate(0.1f);
    EXPECT_LT(rb->GetTransform()->Position().y, 10.0f);
    const float y = rb->GetTransform()->Position().y;
    Physics::SetAutoSimulation(true);
    Frames(2);
    EXPECT_LT(rb->GetTransform()->Position().y, y);
}

TEST_F(RigidbodyTest, GravitySettingAndPerBodyGravityFlag) {
    Rigidbody* a = Ball({0, 10, 0});
    Rigidbody* b = Ball({5, 10, 0});
    b->SetUseGravity(false);
    Physics::SetGravity({0, -20, 0});
    Steps(10);
    EXPECT_NEAR(a->Velocity().y, -20.0f * 0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(b->Velocity().y, 0.0f);
}

TEST_F(RigidbodyTest, DisablingAnObjectTakesItsBodyOutAndBack) {
    Ground();
    Rigidbody* rb = Box({0, 3, 0});
    rb->GetSceneObject()->SetActive(false);
    Steps(20);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vec3::Down, hit, 20, Physics::AllLayers) &&
                 hit.rigidbody == rb);
    rb->GetSceneObject()->SetActive(true);
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vec3::Down, hit));
    EXPECT_EQ(hit.rigidbody, rb);
}

}  // namespace

namespace {

class KinematicFollowTest : public PhysicsFixture {};

TEST_F(KinematicFollowTest, KinematicBodiesFollowTheirAnimatedTransformsAndPush) {
    Ground();
    auto* arm = SceneObject::Create("Arm");
    arm->GetTransform()->SetPosition({-3, 0.5f, 0});
    arm->AddComponent<BoxCollider>();
    auto* armBody = arm->AddComponent<Rigidbody>();
    armBody->SetIsKinematic(true);
    Rigidbody* box = Box({0, 0.5f, 0});
    Steps(5);
    for (int i = 1; i <= 50; ++i) {  // an animation writes the transform every frame
        arm->GetTransform()->SetPosition({-3.0f + 0.1f * static_cast<float>(i), 0.5f, 0});
        Steps(1);
        EXPECT_NEAR(armBody->Position().x, -3.0f + 0.1f * static_cast<float>(i), 1e-5f);
    }
    EXPECT_GT(box->Position().x, 1.5f);

    // A kinematic part under a simulated root moves with the root's written-back pose.
    auto* root = SceneObject::Create("Root");
    root->GetTransform()->SetPosition({10, 5, 0});
    root->AddComponent<SphereCollider>();
    auto* rootBody = root->AddComponent<Rigidbody>();
    auto* part = SceneObject::Create("Part", root->GetTransform());
    part->GetTransform()->SetLocalPosition({0, 0, 2});
    part->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* partBody = part->AddComponent<Rigidbody>();
    partBody->SetIsKinematic(true);
    Steps(20);
    EXPECT_LT(rootBody->Position().y, 4.5f);
    EXPECT_NEAR(partBody->Position().y, rootBody->Position().y, 1e-4f);
    EXPECT_NEAR(partBody->Position().z, 2.0f, 1e-4f);
}

}  // namespace
