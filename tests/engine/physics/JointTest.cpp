/*
 * Builds a jointed mannequin from a table of boxes, throws it and measures after each step how far
 * its joints open. A second test hangs one box from another and follows the joint as the upper box
 * leaves the world and returns. The table, the builder and the checks share one index order, so a
 * part's row number is also its body's index.
 */
#include <cmath>
#include <vector>

#include "PhysicsTestSupport.h"

using namespace engine;
using phystest::PhysicsFixture;

namespace {

struct Part {
    const char* name;
    // A parent's row must come before its children's, since BuildRagdoll looks the parent up among
    // the bodies already made.
    int parent;  // index into the table, -1 for the pelvis
    // Measured from the mannequin's root, not from the parent part.
    Vector3 position;
    Vector3 size;
};

// A mannequin of eleven boxes: pelvis, spine, head, two upper and lower arms, two upper and lower legs.
const Part kParts[] = {
    {"Pelvis", -1, {0, 1.0f, 0}, {0.35f, 0.2f, 0.2f}},
    {"Spine", 0, {0, 1.35f, 0}, {0.4f, 0.45f, 0.22f}},
    {"Head", 1, {0, 1.8f, 0}, {0.22f, 0.25f, 0.22f}},
    {"LeftArm", 1, {-0.35f, 1.5f, 0}, {0.3f, 0.1f, 0.1f}},
    {"LeftElbow", 3, {-0.65f, 1.5f, 0}, {0.3f, 0.09f, 0.09f}},
    {"RightArm", 1, {0.35f, 1.5f, 0}, {0.3f, 0.1f, 0.1f}},
    {"RightElbow", 5, {0.65f, 1.5f, 0}, {0.3f, 0.09f, 0.09f}},
    {"LeftHips", 0, {-0.1f, 0.7f, 0}, {0.13f, 0.4f, 0.13f}},
    {"LeftKnee", 7, {-0.1f, 0.3f, 0}, {0.11f, 0.4f, 0.11f}},
    {"RightHips", 0, {0.1f, 0.7f, 0}, {0.13f, 0.4f, 0.13f}},
    {"RightKnee", 9, {0.1f, 0.3f, 0}, {0.11f, 0.4f, 0.11f}},
};

struct Ragdoll {
    std::vector<Rigidbody*> bodies;
    std::vector<CharacterJoint*> joints;
};

Ragdoll BuildRagdoll(Vector3 at) {
    Ragdoll r;
    auto* root = SceneObject::Create("Mannequin");
    root->GetTransform()->SetPosition(at);
    for (const Part& p : kParts) {
        Transform* parent =
            p.parent < 0 ? root->GetTransform() : r.bodies[static_cast<size_t>(p.parent)]->GetTransform();
        auto* go = SceneObject::Create(p.name, parent);
        go->GetTransform()->SetPosition(at + p.position);
        go->AddComponent<BoxCollider>()->SetSize(p.size);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(2);
        r.bodies.push_back(rb);
        if (p.parent >= 0) {
            auto* j = go->AddComponent<CharacterJoint>();
            Rigidbody* pb = r.bodies[static_cast<size_t>(p.parent)];
            // Anchor at the end of this part that faces its parent.
            Vector3 toParent = (at + kParts[p.parent].position) - (at + p.position);
            // The longer offset picks the axis. LeftElbow lies 0.3 to the left of LeftArm, so its
            // anchor is (0.15, 0, 0), at x = -0.65 + 0.15 = -0.5, where LeftArm's box ends.
            Vector3 anchor = std::fabs(toParent.x) > std::fabs(toParent.y)
                                 ? Vector3(std::copysign(p.size.x * 0.5f, toParent.x), 0, 0)
                                 : Vector3(0, std::copysign(p.size.y * 0.5f, toParent.y), 0);
            j->SetAnchor(anchor);
            // A zero anchor has no direction to normalise, so Up takes its place.
            j->SetAxis(glm::length(anchor) > 0 ? Vec::Normalized(anchor) : Vec3::Up);
            j->SetConnectedBody(pb);
            r.joints.push_back(j);
        }
    }
    return r;
}

class JointTest : public PhysicsFixture {};

TEST_F(JointTest, ARagdollOfElevenBodiesHoldsTogetherWhenThrown) {
    Ground(50);
    Ragdoll r = BuildRagdoll({0, 1, 0});
    ASSERT_EQ(r.bodies.size(), 11u);
    Steps(1);
    for (CharacterJoint* j : r.joints) EXPECT_TRUE(j->IsActive());
    // A velocity change ignores mass: the whole figure starts at one speed, and the spin given to
    // the head is what strains the joints first.
    for (Rigidbody* rb : r.bodies) rb->AddForce({8, 6, 3}, ForceMode::VelocityChange);
    r.bodies[2]->AddTorque({0, 30, 0}, ForceMode::VelocityChange);
    float worst = 0;
    for (int step = 0; step < 200; ++step) {
        Steps(1);
        for (CharacterJoint* j : r.joints) {
            Vector3 a = j->GetTransform()->TransformPoint(j->Anchor());
            // std::max(worst, gap) would drop a NaN gap, so a blown-up pose has to be caught here.
            ASSERT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
            // The anchor sits on the part's end that touches its parent: it must stay at the
            // parent's box (the parts do not drift apart).
            const float gap = glm::length(
                a - j->ConnectedBody()->GetSceneObject()->GetComponent<Collider>()->ClosestPoint(a));
            worst = std::max(worst, gap);
        }
    }
    // The head is built with its anchor at 1.675 and the spine's top at 1.575, so a gap of 0.1 is
    // there from the start.
    EXPECT_LT(worst, 0.12f);
    // It flew, landed and lies on the ground, not under it.
    EXPECT_GT(r.bodies[0]->Position().x, 2.0f);
    for (Rigidbody* rb : r.bodies) EXPECT_GT(rb->Position().y, -0.05f) << rb->GetSceneObject()->Name();
}

TEST_F(JointTest, AJointBindsWhenBothBodiesAreInTheWorldAndLetsGoWhenOneLeaves) {
    Rigidbody* a = Box({0, 5, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody* b = Box({0, 4, 0}, {0.5f, 0.5f, 0.5f});
    a->SetIsKinematic(true);
    auto* j = b->GetSceneObject()->AddComponent<CharacterJoint>();
    // The anchor lies at y = 4.5, halfway between the two centres and outside both boxes.
    j->SetAnchor({0, 0.5f, 0});
    j->SetConnectedBody(a);
    Steps(50);
    EXPECT_TRUE(j->IsActive());
    EXPECT_NEAR(b->Position().y, 4.0f, 0.05f);  // hangs from the kinematic body
    a->GetSceneObject()->SetActive(false);
    Steps(1);
    EXPECT_FALSE(j->IsActive());
    Steps(20);
    EXPECT_LT(b->Position().y, 3.5f);  // falls once released
    a->GetSceneObject()->SetActive(true);
    Steps(1);
    EXPECT_TRUE(j->IsActive());
}

}  // namespace
