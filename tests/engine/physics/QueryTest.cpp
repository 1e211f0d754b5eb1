/*
 * Checks rays, lines, swept spheres and overlap volumes against a fixed row of boxes along +X.
 * Since each box is 0.5 thick, its near face lies 0.25 before its centre, and the expected
 * distances follow from that. Layer masks and the trigger choice decide which boxes of the row a
 * query may see. The mesh tests add their own objects away from the row.
 */
#include <array>

#include "PhysicsTestSupport.h"

using namespace engine;
using phystest::PhysicsFixture;

namespace {

class QueryTest : public PhysicsFixture {
  protected:
    // Along +X from the origin: a trigger at 2 (layer 10), a wall at 4 (layer 8), a wall at 6
    // (layer 9), a body at 8 (layer 0).
    void SetUp() override {
        PhysicsFixture::SetUp();
        trigger = StaticBox("Trigger", {2, 0, 0}, {0.5f, 2, 2}, 10, true);
        wallA = StaticBox("WallA", {4, 0, 0}, {0.5f, 2, 2}, 8);
        wallB = StaticBox("WallB", {6, 0, 0}, {0.5f, 2, 2}, 9);
        body = Box({8, 0, 0}, {0.5f, 2, 2});
        // Nothing lies under the row, so a simulated body would fall out of it on the first step.
        body->SetIsKinematic(true);
    }
    BoxCollider *trigger = nullptr, *wallA = nullptr, *wallB = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(QueryTest, RaycastClosestHitRespectsMaskAndTriggerChoice) {
    struct Case {
        int mask;
        QueryTriggerInteraction q;
        const char* expected;  // name of the first hit, or "" for none
        float distance;
    };
    // The masks are bits, one per layer: 1 << 9 leaves WallB alone in view, and its face is at 6 -
    // 0.25 = 5.75. No box is on layer 5.
    const Case cases[] = {
        {Physics::AllLayers, QueryTriggerInteraction::Collide, "Trigger", 1.75f},
        {Physics::AllLayers, QueryTriggerInteraction::Ignore, "WallA", 3.75f},
        {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, "Trigger",
         1.75f},  // triggers count by default
        {1 << 9, QueryTriggerInteraction::Collide, "WallB", 5.75f},
        {1 << 0, QueryTriggerInteraction::Collide, "Box", 7.75f},
        {1 << 5, QueryTriggerInteraction::Collide, "", 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast({0, 0, 0}, Vec3::Right, hit, 100, c.mask, c.q);
        if (!*c.expected) {
            EXPECT_FALSE(got) << c.mask;
            continue;
        }
        ASSERT_TRUE(got) << c.expected;
        EXPECT_EQ(hit.collider->GetSceneObject()->Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.expected;
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
        // The ray starts at x = 0, so the hit point's x equals the distance.
        EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
    }
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    // With no trigger argument the call follows the global setting just changed, so the ray passes
    // the trigger.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Right, hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.collider, wallA);
    RaycastHit bodyHit;
    // Mask 1 is layer 0, which lets the ray through both walls to the body.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Right, bodyHit, 100, 1));
    EXPECT_EQ(bodyHit.rigidbody, body);
}

TEST_F(QueryTest, DistanceLimitsAndLinecasts) {
    RaycastHit hit;
    // WallA's face is at 3.75, so 3.7 falls short and 3.8 reaches it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::Right, hit, 3.7f, 1 << 8));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Right, hit, 3.8f, 1 << 8));
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {5, 0, 0}, hit, 1 << 8));
    EXPECT_EQ(hit.collider, wallA);
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {3, 0, 0}, hit, 1 << 8));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::Zero, hit));  // no direction, no hit
}

TEST_F(QueryTest, AllFormsReturnHitsNearestFirstWithinTheBufferLimit) {
    std::array<RaycastHit, 8> hits;
    int n = Physics::RaycastAll({0, 0, 0}, Vec3::Right, hits.data(), 8, 100, Physics::AllLayers,
                                QueryTriggerInteraction::Collide);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(hits[0].collider, trigger);
    EXPECT_EQ(hits[1].collider, wallA);
    EXPECT_EQ(hits[2].collider, wallB);
    EXPECT_EQ(hits[3].rigidbody, body);
    // Three colliders qualify but the buffer holds two: the nearest two must be kept, not just any
    // two.
    n = Physics::RaycastAll({0, 0, 0}, Vec3::Right, hits.data(), 2, 100, Physics::AllLayers,
                            QueryTriggerInteraction::Ignore);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].collider, wallA);
    EXPECT_EQ(hits[1].collider, wallB);
    // The line ends at 7, before the body's face at 7.75, which leaves the two walls.
    n = Physics::LinecastAll({0, 0, 0}, {7, 0, 0}, hits.data(), 8, Physics::AllLayers,
                             QueryTriggerInteraction::Ignore);
    EXPECT_EQ(n, 2);

    // The mask takes every layer but 9, so WallB is missing from the hits.
    n = Physics::SphereCastAll({0, 0, 0}, 0.5f, Vec3::Right, hits.data(), 8, Physics::Infinity, ~(1 << 9),
                               QueryTriggerInteraction::Collide);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(hits[0].collider, trigger);
    // The distance is how far the sphere's centre travels before touching: 2 - 0.25 - 0.5 = 1.25.
    EXPECT_NEAR(hits[0].distance, 1.25f, 0.01f);
    EXPECT_EQ(hits[1].collider, wallA);
    EXPECT_NEAR(hits[1].distance, 3.25f, 0.01f);
    EXPECT_EQ(hits[2].rigidbody, body);
    // The sphere would touch WallB only at 6 - 0.25 - 0.5 = 5.25, past the limit of 5, so WallA is
    // the one candidate.
    n = Physics::SphereCastAll({0, 0, 0}, 0.5f, Vec3::Right, hits.data(), 1, 5.0f, Physics::AllLayers,
                               QueryTriggerInteraction::Ignore);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider, wallA);
}

TEST_F(QueryTest, SphereCastCountsCollidersItStartsInAtDistanceZero) {
    RaycastHit hit;
    // The sphere spans 3.4 to 4.4 along X and WallA 3.75 to 4.25, so they overlap before it moves.
    ASSERT_TRUE(Physics::SphereCast({3.9f, 0, 0}, 0.5f, Vec3::Right, hit, 10, Physics::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wallA);
    EXPECT_FLOAT_EQ(hit.distance, 0.0f);
    // Now the sphere starts at 4.4, just clear of WallA's far face at 4.25, and must not report
    // it.
    ASSERT_TRUE(Physics::SphereCast({4.6f, 0, 0}, 0.2f, Vec3::Right, hit, 10, Physics::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wallB);
    EXPECT_NEAR(hit.distance, 6 - 0.25f - 0.2f - 4.6f, 0.01f);
}

TEST_F(QueryTest, OverlapsFindCollidersInTheVolumeNearestFirst) {
    std::array<Collider*, 8> found{};
    int n = Physics::OverlapSphere({4.5f, 0, 0}, 1.0f, found.data(), 8);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(found[0], wallA);
    // The sphere spans 4.2 to 6.2 and reaches into both walls; their centres are 1.2 and 0.8 away.
    n = Physics::OverlapSphere({5.2f, 0, 0}, 1.0f, found.data(), 8);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(found[0], wallB);  // its centre is nearer
    EXPECT_EQ(found[1], wallA);
    // The size is given as half extents: the box spans 1.5 to 8.5 and takes in the walls and the
    // body. Read as full lengths it would miss the body.
    n = Physics::OverlapBox({5, 0, 0}, {3.5f, 0.5f, 0.5f}, found.data(), 8, Quat::Identity(),
                            Physics::AllLayers, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(n, 3);
    n = Physics::OverlapBox({5, 0, 0}, {3.5f, 0.5f, 0.5f}, found.data(), 8, Quat::Identity(), 1 << 8);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(found[0], wallA);
    // Rotated a quarter turn about Y the long box no longer reaches along X.
    n = Physics::OverlapBox({5, 0, 0}, {3.5f, 0.5f, 0.5f}, found.data(), 8, Quat::Euler(0, 90, 0),
                            Physics::AllLayers, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(Physics::CheckSphere({2, 0, 0}, 0.1f, Physics::AllLayers, QueryTriggerInteraction::Collide));
    EXPECT_FALSE(Physics::CheckSphere({2, 0, 0}, 0.1f, Physics::AllLayers, QueryTriggerInteraction::Ignore));
}

TEST_F(QueryTest, QueriesSeeCollidersAddedThisFrameAndMissDisabledOnes) {
    // Stands in front of WallA on the same layer. No step runs before the ray, so the query itself
    // has to notice the new collider.
    BoxCollider* late = StaticBox("Late", {1, 0, 0}, {0.5f, 2, 2}, 8);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Right, hit, 100, 1 << 8));
    EXPECT_EQ(hit.collider, late);
    late->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Right, hit, 100, 1 << 8));
    EXPECT_EQ(hit.collider, wallA);
    EXPECT_FALSE(late->IsInWorld());
}

TEST_F(QueryTest, MeshCollidersAreStaticTriangleMeshes) {
    auto* go = SceneObject::Create("Ramp");
    go->GetTransform()->SetPosition({0, -5, 0});
    auto* mc = go->AddComponent<MeshCollider>();
    // Both triangles are wound so that their normals point up, against the ray. The ray at x = z =
    // 1 meets the diagonal they share.
    mc->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 0, 1}, Vec3::Down, hit, 10, Physics::AllLayers));
    EXPECT_EQ(hit.collider, mc);
    EXPECT_NEAR(hit.point.y, -5.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    mc->SetMesh({{0, 0, 0}}, {0, 1, 2});  // bad indices: logged, left empty
    EXPECT_TRUE(mc->Indices().empty());
    // The earlier triangles must be gone too, not kept when the new mesh is refused.
    EXPECT_FALSE(Physics::Raycast({1, 0, 1}, Vec3::Down, hit, 10, Physics::AllLayers));
}

TEST_F(QueryTest, MeshesRideOnlyOnKinematicBodies) {
    auto* go = SceneObject::Create("Platform");
    go->GetTransform()->SetPosition({0, -5, 20});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    auto* mc = go->AddComponent<MeshCollider>();
    mc->SetMesh({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, Vec3::Down, hit, 10, Physics::AllLayers));
    EXPECT_EQ(hit.collider, mc);
    EXPECT_EQ(hit.rigidbody, rb);
    rb->SetIsKinematic(false);  // a simulated mesh is left out (logged), not a crash
    // Keeps the body at its height, so the miss below shows that the mesh was left out and not
    // that it fell away.
    rb->SetUseGravity(false);
    Physics::Simulate(0.02f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 20}, Vec3::Down, hit, 10, Physics::AllLayers));
    // Made kinematic again, the mesh is found at once, without a step in between.
    rb->SetIsKinematic(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, Vec3::Down, hit, 10, Physics::AllLayers));
    EXPECT_EQ(hit.collider, mc);
}

}  // namespace
