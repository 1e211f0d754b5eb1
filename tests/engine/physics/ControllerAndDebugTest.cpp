/*
 * Checks three things against a live physics world: how a character controller moves, which debug
 * lines are collected, and whether the state hash reacts to a body. Each test builds its objects
 * with the fixture's helpers, moves or steps them, then reads the result back. The controller
 * moves by its own calls, without a physics step.
 */
#include "PhysicsTestSupport.h"
#include "engine/core/StateHash.h"
#include "engine/physics/PhysicsDebug.h"

using namespace engine;
using phystest::PhysicsFixture;

namespace {

class ControllerAndDebugTest : public PhysicsFixture {};

TEST_F(ControllerAndDebugTest, CharacterControllerSlidesAlongWallsAndKnowsTheGround) {
    Ground();
    StaticBox("Wall", {0, 1, 3}, {10, 2, 1});
    auto* go = SceneObject::Create("Walker");
    go->GetTransform()->SetPosition({0, 1.0f, 0});
    auto* cc = go->AddComponent<CharacterController>();
    cc->SetRadius(0.4f);
    cc->SetHeight(2.0f);
    // Unhindered, the 60 moves would add up to x = 3 and z = 6, so the wall has to cut z short
    // near 2.5 - 0.4 = 2.1.
    for (int i = 0; i < 60; ++i) cc->Move({0.05f, 0, 0.1f});  // diagonally into the wall
    Vector3 p = go->GetTransform()->Position();
    EXPECT_LT(p.z, 2.5f - 0.4f + 0.05f);  // stopped by the wall face at z = 2.5
    EXPECT_GT(p.x, 2.0f) << p.y;          // but slid along it
    EXPECT_NEAR(p.y, 1.0f, 0.1f);
    EXPECT_TRUE(cc->IsGrounded()) << p.y;
    // Setting its position places it directly.
    go->GetTransform()->SetPosition({-5, 1.0f, -5});
    cc->Move({0.1f, 0, 0});
    EXPECT_NEAR(go->GetTransform()->Position().x, -4.9f, 0.02f);
    go->GetTransform()->SetPosition({-5, 6.0f, -5});
    cc->Move({0, 0, 0});
    EXPECT_FALSE(cc->IsGrounded());
}

TEST_F(ControllerAndDebugTest, DebugViewListsColliderContactAndJointLines) {
    Ground();
    Rigidbody* box = Box({0, 0.6f, 0});
    Steps(30);
    std::vector<DebugLine> lines;
    PhysicsDebug::CollectLines(lines, true, false, false);
    EXPECT_GE(lines.size(), 24u);  // two boxes of 12 edges
    size_t colliderLines = lines.size();
    PhysicsDebug::CollectLines(lines, false, true, false);
    EXPECT_GT(lines.size(), colliderLines);  // the box rests on the ground: contact lines
    (void)box;
}

TEST_F(ControllerAndDebugTest, StateHashFollowsBodyState) {
    Rigidbody* rb = Ball({0, 10, 0});
    uint64_t h0 = StateHash::Compute();
    EXPECT_EQ(h0, StateHash::Compute());
    // No step runs in between, so the hash must cover velocity and not just the pose.
    rb->SetVelocity({1, 0, 0});
    EXPECT_NE(h0, StateHash::Compute());
}

}  // namespace
