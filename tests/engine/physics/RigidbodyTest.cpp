#include <btBulletDynamicsCommon.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// The broadphase proxy of a body: a body taken out of the world and put back gets a new one.
int ProxyId(const Rigidbody* rb) {
    return rb->NativeBody()->getBroadphaseHandle()->m_uniqueId;
}

// Scaling a body (items and enemies shrink as they fly into the gun) changes its shapes where they
// are: the body stays in the world (same proxy, contacts kept) and collides at its new size, also
// when it was asleep, for each kind of shape and for a collider on a child object.
TEST_F(RigidbodyTest, RescaledBodiesStayInTheWorldAndCollideAtTheirNewSize) {
    struct Case {
        const char* name;
        bool childCollider;  // the collider on a child object, off centre: a compound
        float halfHeight;    // at scale 1
    };
    const Case cases[] = {
        {"box", false, 0.5f}, {"sphere", false, 0.5f}, {"capsule", false, 0.5f}, {"child box", true, 0.5f}};
    Ground();
    std::vector<Rigidbody*> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto* go = SceneObject::Create(c.name);
        go->GetTransform()->SetPosition({static_cast<float>(i) * 6.0f - 9.0f, c.halfHeight, 0});
        SceneObject* shapeGo = go;
        if (c.childCollider) {
            shapeGo = SceneObject::Create("Part", go->GetTransform());
            shapeGo->GetTransform()->SetLocalPosition({0.2f, 0, 0});
        }
        if (i == 1)
            shapeGo->AddComponent<SphereCollider>();
        else if (i == 2)
            shapeGo->AddComponent<CapsuleCollider>()->SetDirection(0);  // lying
        else
            shapeGo->AddComponent<BoxCollider>();
        bodies.push_back(go->AddComponent<Rigidbody>());
    }
    Frames(200);
    for (const float scale : {2.0f, 0.5f}) {
        std::vector<int> proxies;
        for (Rigidbody* rb : bodies) {
            EXPECT_TRUE(rb->IsSleeping());
            proxies.push_back(ProxyId(rb));
            rb->GetTransform()->SetLocalScale(Vector3(scale));
        }
        Frames(200);
        for (size_t i = 0; i < bodies.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + " at scale " + std::to_string(scale));
            Rigidbody* rb = bodies[i];
            EXPECT_EQ(ProxyId(rb), proxies[i]);
            const float half = cases[i].halfHeight * scale;
            EXPECT_NEAR(rb->Position().y, half, 0.03f);  // rests on the ground at its new size
            const Vector3 side =
                rb->Position() + rb->GetTransform()->Right() * (cases[i].childCollider ? 0.2f * scale : 0);
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(side + Vector3(0, 5, 0), Vec3::Down, hit));
            EXPECT_EQ(hit.rigidbody, rb);
            EXPECT_NEAR(hit.point.y, 2 * half, 0.03f);
        }
    }
}

// A collider on a child object moved against its body moves in the body's shape, and a material
// set on a collider in the world changes the contacts: neither takes the body out of the world.
TEST_F(RigidbodyTest, ChildMovesAndMaterialsChangeABodyInTheWorld) {
    Ground();
    auto* root = SceneObject::Create("Root");
    root->GetTransform()->SetPosition({0, 3, 0});
    auto* part = SceneObject::Create("Part", root->GetTransform());
    part->AddComponent<SphereCollider>();
    auto* other = SceneObject::Create("Other", root->GetTransform());
    other->GetTransform()->SetLocalPosition({-2, 0, 0});
    other->AddComponent<BoxCollider>();
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    Steps(1);
    const int proxy = ProxyId(rb);
    part->GetTransform()->SetLocalPosition({3, 0, 0});
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 8, 0}, Vec3::Down, hit));
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.point.y, 3.5f, 0.02f);
    ASSERT_TRUE(Physics::Raycast({0, 8, 0}, Vec3::Down, hit));
    EXPECT_NE(hit.rigidbody, rb);  // gone from its old place
    ASSERT_TRUE(Physics::Raycast({-2, 8, 0}, Vec3::Down, hit));
    EXPECT_EQ(hit.rigidbody, rb);  // the other child stays where it was
    EXPECT_EQ(ProxyId(rb), proxy);

    // A bouncy material on a ball already in the world: it bounces back up.
    Rigidbody* ball = Ball({6, 3, 0});
    Steps(1);
    const int ballProxy = ProxyId(ball);
    auto bouncy = std::make_unique<PhysicMaterial>();
    bouncy->bounciness = 1;
    bouncy->bounceCombine = PhysicMaterialCombine::Maximum;
    ball->GetSceneObject()->GetComponent<Collider>()->SetMaterial(bouncy.get());
    EXPECT_EQ(ProxyId(ball), ballProxy);
    float highest = 0;
    bool landed = false;
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        landed = landed || ball->Position().y < 0.6f;
        if (landed) highest = std::max(highest, ball->Position().y);
    }
    EXPECT_GT(highest, 2.0f);
    EXPECT_EQ(ProxyId(ball), ballProxy);
}

// The step keeps the bounds of awake objects only: a static collider or a resting body that game
// code moves between steps is found at its new place by rays and by bodies falling on it.
TEST_F(RigidbodyTest, StaticAndRestingObjectsMovedBetweenStepsAreMetAtTheirNewPlace) {
    Ground();
    BoxCollider* shelf = StaticBox("Shelf", {0, 1, 0}, {2, 0.2f, 2});
    Rigidbody* box = Box({5, 0.5f, 0});
    Frames(200);
    ASSERT_TRUE(box->IsSleeping());
    shelf->GetTransform()->SetPosition({10, 1, 0});
    box->GetTransform()->SetPosition({-5, 0.5f, 0});
    Rigidbody* ball = Ball({10, 3, 0}, 0.25f);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 1.5f, 0.5f}, Vec3::Down, hit));
    EXPECT_EQ(hit.collider, shelf);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::Down, hit));
    EXPECT_NE(hit.collider, shelf);
    ASSERT_TRUE(Physics::Raycast({-5, 5, 0}, Vec3::Down, hit));
    EXPECT_EQ(hit.rigidbody, box);
    ASSERT_TRUE(Physics::Raycast({5, 5, 0}, Vec3::Down, hit));
    EXPECT_NE(hit.rigidbody, box);
    Frames(100);
    EXPECT_NEAR(ball->Position().y, 1.1f + 0.25f, 0.03f);  // landed on the shelf's new place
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
