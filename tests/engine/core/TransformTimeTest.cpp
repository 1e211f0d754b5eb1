// World/local maths through deep hierarchies with rotated, non-uniformly scaled parents, and
// the number of fixed steps per frame under time scale changes.
#include <cmath>
#include <cstring>

#include "CoreTestSupport.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}
void ExpectSameRotation(Quaternion a, Quaternion b, const std::string& what) {
    EXPECT_LT(Quat::Angle(a, b), 0.05f) << what;
}

class TransformTimeTest : public coretest::EngineFixture {};

TEST_F(TransformTimeTest, DeepHierarchyWithNonUniformScaleRoundTrips) {
    // A chain of 24 objects, each rotated and scaled differently along its axes.
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    for (int i = 0; i < 24; ++i) {
        Transform* t =
            SceneObject::Create(std::string("n").append(std::to_string(i)), parent)->GetTransform();
        t->SetLocalPosition({0.5f + 0.1f * i, -0.3f * (i % 3), 0.25f});
        t->SetLocalRotation(Quat::Euler(7.0f * i, 13.0f * i + 5, -11.0f * (i % 5)));
        float s = (i % 4 == 0) ? 1.0f : 1.0f + 0.05f * (i % 3);  // mostly non-uniform below
        t->SetLocalScale({s, 1.0f / s, (i % 2) ? 1.1f : 0.95f});
        chain.push_back(t);
        parent = t;
    }
    Transform* leaf = chain.back();
    for (size_t i = 1; i < chain.size(); ++i) {
        Transform* t = chain[i];
        const std::string what = "depth " + std::to_string(i);
        ExpectNear(t->Position(), t->Parent()->TransformPoint(t->LocalPosition()), 1e-3f, what);
        ExpectNear(Vector3(t->LocalToWorldMatrix()[3]), t->Position(), 1e-3f, what);
        Vector3 p(1, -2, 3);
        ExpectNear(t->InverseTransformPoint(t->TransformPoint(p)), p, 1e-3f, what + " point round trip");
        ExpectNear(t->InverseTransformDirection(t->TransformDirection(p)), p, 1e-3f, what + " direction");
    }

    // World setters hold through the whole chain.
    uint64_t v = leaf->ChangeVersion();
    const Vector3 target(3, 4, -5);
    const Quaternion look = Quat::Euler(10, 250, 30);
    leaf->SetPosition(target);
    leaf->SetRotation(look);
    ExpectNear(leaf->Position(), target, 1e-3f, "SetPosition");
    ExpectSameRotation(leaf->Rotation(), look, "SetRotation");
    EXPECT_GT(leaf->ChangeVersion(), v);
    v = leaf->ChangeVersion();
    chain[0]->Translate({1, 0, 0}, true);
    EXPECT_GT(leaf->ChangeVersion(), v) << "moving the root moves the leaf";
    ExpectNear(leaf->Position(), target + Vector3(1, 0, 0), 1e-3f, "root moved");

    // Re-parenting across the chain keeps the world pose or the local values.
    Transform* other = SceneObject::Create("other")->GetTransform();
    other->SetPositionAndRotation({-2, 1, 0}, Quat::Euler(0, 45, 90));
    other->SetLocalScale({2, 0.5f, 1});
    Transform* mid = chain[12];
    Vector3 wp = mid->Position();
    Quaternion wr = mid->Rotation();
    mid->SetParent(other, true);
    ExpectNear(mid->Position(), wp, 1e-3f, "worldPositionStays position");
    ExpectSameRotation(mid->Rotation(), wr, "worldPositionStays rotation");
    Vector3 lp = mid->LocalPosition();
    Quaternion lr = mid->LocalRotation();
    mid->SetParent(chain[3], false);
    ExpectNear(mid->LocalPosition(), lp, 1e-6f, "local values kept");
    ExpectSameRotation(mid->LocalRotation(), lr, "local rotation kept");
    ExpectNear(mid->Position(), chain[3]->TransformPoint(lp), 1e-3f, "placed relative to the new parent");
    mid->SetParent(nullptr, true);
    ExpectNear(mid->Position(), chain[3]->TransformPoint(lp), 1e-3f, "unparented in place");
    EXPECT_EQ(mid->GetSceneObject()->GetScene(), SceneLoader::ActiveScene());

    // A box turned a quarter about its forward axis, moved under a stretched, turned parent:
    // its whole world matrix (so its subtree too) stays, and its scale is read along its own axes.
    Transform* box = SceneObject::Create("box")->GetTransform();
    Transform* lid = SceneObject::Create("lid", box)->GetTransform();
    lid->SetLocalPosition({1, 1, 1});
    box->SetPositionAndRotation({1, 2, 3}, other->Rotation() * Quat::AngleAxis(90, Vec3::Forward));
    box->SetLocalScale({1, 2, 3});
    const Matrix4x4 boxWorld = box->LocalToWorldMatrix();
    const Vector3 lidWorld = lid->Position();
    box->SetParent(other, true);
    for (int c = 0; c < 4; ++c)
        ExpectNear(Vector3(box->LocalToWorldMatrix()[c]), Vector3(boxWorld[c]), 1e-4f,
                   "world matrix column " + std::to_string(c));
    ExpectNear(lid->Position(), lidWorld, 1e-4f, "the subtree stays");
    ExpectNear(box->LossyScale(), {1, 2, 3}, 1e-4f, "lossy scale along the box's axes");
    ExpectNear(box->LocalScale(), {2, 1, 3}, 1e-4f, "the parent's squash seen along the box's axes");
    // A child turned 90 degrees under a parent stretched along X is stretched along its own Z.
    Transform* plank = SceneObject::Create("plank")->GetTransform();
    plank->SetLocalScale({2, 1, 1});
    Transform* peg = SceneObject::Create("peg", plank)->GetTransform();
    peg->SetLocalRotation(Quat::Euler(0, 90, 0));
    ExpectNear(peg->LossyScale(), {1, 1, 2}, 1e-5f, "rotated child of a stretched parent");
}

// World values are brought up to date one kind at a time, when asked for. Two identical trees take
// the same writes; one is read whole after each, the other in scattered bits (matrix, rotation,
// scale, position, at any depth): every value read must be bit for bit the eager tree's.
TEST_F(TransformTimeTest, WorldValuesReadPiecemealEqualThoseReadWhole) {
    auto build = [](const char* prefix) {
        std::vector<Transform*> nodes;
        for (int i = 0; i < 12; ++i) {
            Transform* parent = i == 0 ? nullptr : nodes[static_cast<size_t>((i - 1) / 2)];
            Transform* t = SceneObject::Create(prefix + std::to_string(i), parent)->GetTransform();
            t->SetLocalPositionAndRotation({0.3f * i, -0.2f * (i % 4), 1.0f},
                                           Quat::Euler(9.0f * i, 4.0f - i, 17.0f));
            t->SetLocalScale({1.0f + 0.1f * (i % 3), 1.0f, 0.9f});
            nodes.push_back(t);
        }
        return nodes;
    };
    const std::vector<Transform*> eager = build("e"), lazy = build("l");
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    uint32_t rng = 12345;
    auto next = [&rng](uint32_t n) {
        rng = rng * 1664525u + 1013904223u;
        return (rng >> 8) % n;
    };
    for (int step = 0; step < 400; ++step) {
        const size_t i = next(12);
        const float a = static_cast<float>(next(1000)) * 0.01f - 5.0f;
        for (Transform* t : {eager[i], lazy[i]}) {
            switch (step % 5) {
                case 0:
                    t->SetLocalPosition({a, 1, -a});
                    break;
                case 1:
                    t->SetLocalRotation(Quat::Euler(a * 30, 10, a));
                    break;
                case 2:
                    t->SetLocalScale({1, 1.0f + 0.01f * a, 1});
                    break;
                case 3:
                    t->SetPositionAndRotation({a, a, 2}, Quat::Euler(0, a * 20, 5));
                    break;
                default:
                    t->SetPosition({-a, 3, a});
                    break;
            }
        }
        for (Transform* t : eager) {
            (void)t->LocalToWorldMatrix();
            (void)t->Rotation();
            (void)t->LossyScale();
        }
        for (int reads = 0; reads < 3; ++reads) {
            const size_t j = next(12);
            const std::string what = "step " + std::to_string(step) + " node " + std::to_string(j);
            switch (next(4)) {
                case 0:
                    EXPECT_TRUE(same(lazy[j]->LocalToWorldMatrix(), eager[j]->LocalToWorldMatrix())) << what;
                    break;
                case 1:
                    EXPECT_TRUE(same(lazy[j]->Rotation(), eager[j]->Rotation())) << what;
                    break;
                case 2:
                    EXPECT_TRUE(same(lazy[j]->LossyScale(), eager[j]->LossyScale())) << what;
                    break;
                default:
                    EXPECT_TRUE(same(lazy[j]->Position(), eager[j]->Position())) << what;
                    break;
            }
        }
    }
    for (size_t j = 0; j < 12; ++j) {
        EXPECT_TRUE(same(lazy[j]->LossyScale(), eager[j]->LossyScale())) << j;
        EXPECT_TRUE(same(lazy[j]->Position(), eager[j]->Position())) << j;
        EXPECT_TRUE(same(lazy[j]->Rotation(), eager[j]->Rotation())) << j;
        EXPECT_TRUE(same(lazy[j]->LocalToWorldMatrix(), eager[j]->LocalToWorldMatrix())) << j;
    }
}

TEST_F(TransformTimeTest, EulerAnglesAndLookRotationRoundTrip) {
    const Vector3 angles[] = {{0, 0, 0},       {30, 45, 10}, {90, 0, 0},      {-90, 30, 0},
                              {90, 40, 25},    {270, 10, 0}, {45, 400, -30},  {0, 0, 180},
                              {89.9f, 10, 20}, {180, 0, 0},  {-45, -135, 60}, {10, 180, 179}};
    for (Vector3 e : angles) {
        Quaternion q = Quat::Euler(e);
        Vector3 back = Quat::ToEuler(q);
        const std::string what = std::string("(")
                                     .append(std::to_string(e.x))
                                     .append(",")
                                     .append(std::to_string(e.y))
                                     .append(",")
                                     .append(std::to_string(e.z))
                                     .append(")");
        ExpectSameRotation(Quat::Euler(back), q, what);
        for (float c : {back.x, back.y, back.z}) {
            EXPECT_GE(c, 0.0f) << what;
            EXPECT_LT(c, 360.0f) << what;
        }
    }
    // Z then X then Y: a yaw of 90 turns forward to +X; a pitch of 90 turns it down.
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward, Vec3::Right, 1e-5f, "yaw");
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward, Vec3::Down, 1e-5f, "pitch");
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right, Vec3::Up, 1e-5f, "roll");

    const Vector3 dirs[] = {{0, 0, 1},      {1, 0, 0},    {0, 1, 0}, {0, -1, 0},
                            {0.001f, 1, 0}, {-1, -1, -1}, {0, 0, -1}};
    for (Vector3 d : dirs) {
        Quaternion q = Quat::LookRotation(d);
        ExpectNear(q * Vec3::Forward, Vec::Normalized(d), 1e-4f, "LookRotation forward");
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        if (std::fabs(Vec::Normalized(d).y) < 0.99f) {
            EXPECT_GT((q * Vec3::Up).y, 0.0f) << "up stays up for non-vertical directions";
        }
    }
}

class Stepper : public Behaviour {
    SS_CLASS(Stepper, Behaviour)
    SS_FIELDS()
  public:
    int steps = 0;
    void EachPhysicsStep() override { ++steps; }
};

TEST_F(TransformTimeTest, FixedStepsPerFrameFollowTheTimeScale) {
    struct Case {
        float scale;
        double frameTime;
        int frames;
        int steps;
    };
    // Fixed step 0.02 s; at most 4 steps per frame, and a frame counts at most 1/3 s.
    const Case cases[] = {
        {1, 1.0 / 60, 60, 50}, {2, 1.0 / 60, 60, 100}, {0.5f, 1.0 / 60, 60, 25}, {0, 1.0 / 60, 60, 0},
        {1, 0.02, 10, 10},     {1, 0.1, 10, 40},       {1, 1.0, 3, 12},          {0.25f, 0.1, 8, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " x " + std::to_string(c.frameTime));
        Engine::Instance().Shutdown();
        Engine::Instance().Initialize(EngineOptions{});
        auto* s = SceneObject::Create("s")->AddComponent<Stepper>();
        Time::SetTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i) Engine::Instance().Tick(c.frameTime);
        EXPECT_EQ(s->steps, c.steps);
        EXPECT_NEAR(Time::FixedTime(), c.steps * 0.02, 1e-4);
        EXPECT_LE(Time::FixedTime(), Time::TimeSinceStart() + 1e-6) << "fixed time never runs ahead";
    }
    // Changing the scale mid-run: 30 frames at 1, 30 at 2, 30 at 0.
    Engine::Instance().Shutdown();
    Engine::Instance().Initialize(EngineOptions{});
    auto* s = SceneObject::Create("s")->AddComponent<Stepper>();
    const float scales[] = {1, 2, 0};
    const int expected[] = {25, 75, 75};
    for (int k = 0; k < 3; ++k) {
        Time::SetTimeScale(scales[k]);
        for (int i = 0; i < 30; ++i) Engine::Instance().Tick(1.0 / 60);
        EXPECT_EQ(s->steps, expected[k]) << "after scale " << scales[k];
    }
    EXPECT_NEAR(Time::TimeSinceStart(), 1.5, 1e-4);
    EXPECT_NEAR(Time::UnscaledTime(), 1.5, 1e-4);
}

}  // namespace
