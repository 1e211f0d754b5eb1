// The math, transform, time and lookup helpers of the core that the game leans on but no other
// engine code calls yet.
#include <cmath>

#include "CoreTestSupport.h"

using namespace engine;

namespace {

// Compares axis by axis, so a failure tells which one is off. An eps of 0 asks for exact equality.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(CoreMath, ScalarHelpers) {
    struct Case {
        const char* what;
        float got, want;
    };
    // The angle cases take the short way round: from 350 to 10 is -340, which wraps to 20.
    // SmoothStep at 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625. InverseLerp over a range of no
    // length must give 0 and not divide by zero.
    const Case cases[] = {
        {"DeltaAngle wraps forwards", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle wraps backwards", Mathf::DeltaAngle(10, 350), -20},
        {"DeltaAngle half turn", Mathf::DeltaAngle(0, 180), 180},
        {"Sign of zero is positive", Mathf::Sign(0), 1},
        {"Sign of a negative", Mathf::Sign(-3), -1},
        {"SmoothStep middle", Mathf::SmoothStep(0, 10, 0.5f), 5},
        {"SmoothStep clamps", Mathf::SmoothStep(0, 10, 2), 10},
        {"SmoothStep eases in", Mathf::SmoothStep(0, 1, 0.25f), 0.15625f},
        {"InverseLerp", Mathf::InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp clamps", Mathf::InverseLerp(10, 20, 30), 1},
        {"InverseLerp of an empty range", Mathf::InverseLerp(5, 5, 5), 0},
        {"Distance", Vec::Distance({1, 2, 3}, {4, 6, 3}), 5},
        {"SignedAngle one way about up", Vec::SignedAngle(Vec3::Forward, Vec3::Right, Vec3::Up), 90},
        {"SignedAngle the other way", Vec::SignedAngle(Vec3::Right, Vec3::Forward, Vec3::Up), -90},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f) << c.what;
}

TEST(CoreMath, SmoothDampReachesTheTargetWithoutOvershootAndHonoursMaxSpeed) {
    // v carries the velocity from one call to the next, so the same variable has to be passed for
    // the whole motion.
    float v = 0, x = 0;
    float prev = x;
    // 300 steps of 1/60 second make 5 seconds, many times the smooth time of 0.3, so x has settled
    // by the end. Within the loop x may neither fall back nor pass the target.
    for (int i = 0; i < 300; ++i) {
        x = Mathf::SmoothDamp(x, 10, v, 0.3f, 1.0f / 60.0f);
        EXPECT_LE(x, 10.0f);
        EXPECT_GE(x, prev);
        prev = x;
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    // Velocity left over from the first motion would change the single step below.
    v = 0;
    // With a speed limit of 5 and a step of 0.1 seconds, x may move by at most 0.5, although the
    // target is 100 away.
    const float step = Mathf::SmoothDamp(0, 100, v, 0.1f, 0.1f, 5);
    EXPECT_LE(step, 5 * 0.1f + 1e-4f) << "at most maxSpeed * deltaTime per step";
}

TEST(CoreMath, VectorAndRotationHelpers) {
    // The normal has length 2, so the projection must not depend on its length. A zero normal
    // describes no plane and leaves the vector as it is.
    ExpectNear(Vec::ProjectOnPlane({1, 2, 3}, {0, 2, 0}), {1, 0, 3});
    ExpectNear(Vec::ProjectOnPlane({1, 2, 3}, {0, 0, 0}), {1, 2, 3});
    // The vector has length 5, so a limit of 2.5 halves it, while a limit of 10 leaves it alone.
    ExpectNear(Vec::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0});
    ExpectNear(Vec::ClampMagnitude({3, 4, 0}, 10), {3, 4, 0});
    // Only the directions count: the second vector has length 2, but the result is a pure
    // rotation.
    ExpectNear(Quat::FromToRotation({1, 0, 0}, {0, 0, 2}) * Vector3(1, 0, 0), {0, 0, 1});
    const Quaternion to = Quat::AngleAxis(90, Vec3::Up);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::RotateTowards(Quat::Identity(), to, 30)), 30, 1e-2f);
    // A step of 120 degrees is more than the 90 that remain, so the rotation stops at the target.
    EXPECT_NEAR(Quat::Angle(to, Quat::RotateTowards(Quat::Identity(), to, 120)), 0, 1e-2f) << "no overshoot";
    // Red is the lowest byte and alpha the highest. Blue 0.5 is 127.5 of 255 and rounds up to 128,
    // which is 80 in hex.
    EXPECT_EQ(Color(1, 0, 0.5f, 1).ToRGBA8(), 0xFF8000FFu);
    EXPECT_EQ(Color(2, -1, 0, 0).ToRGBA8(), 0x000000FFu) << "channels clamp to [0, 1]";
}

TEST(CoreRandom, DirectionsAreUnitOrInsideAndSeedsRepeat) {
    Random::InitState(42);
    Vector3 first = Random::OnUnitSphere();
    for (int i = 0; i < 200; ++i) {
        EXPECT_NEAR(Vec::Magnitude(Random::OnUnitSphere()), 1, 1e-4f);
        // The circle test allows any length up to 1, unlike the sphere and the rotation, which
        // must have length 1.
        EXPECT_LE(glm::length(Random::InsideUnitCircle()), 1.0f + 1e-6f);
        EXPECT_NEAR(glm::length(Random::RotationUniform()), 1, 1e-4f);
    }
    Random::InitState(42);
    // After 200 rounds of other draws, the same seed must give the first value again, bit for bit,
    // hence the tolerance of 0.
    ExpectNear(Random::OnUnitSphere(), first, 0);
}

class CoreTransformApi : public coretest::EngineFixture {};

TEST_F(CoreTransformApi, ConversionsBetweenLocalAndWorld) {
    Transform* t = SceneObject::Create("T")->GetTransform();
    t->SetPosition({10, 0, 0});
    t->SetRotation(Quat::AngleAxis(90, Vec3::Up));
    t->SetLocalScale({2, 2, 2});
    // Position, rotation and scale are all set, so the round trip only works if the inverse undoes
    // them in the opposite order.
    ExpectNear(t->InverseTransformPoint(t->TransformPoint({1, 2, 3})), {1, 2, 3});
    // A turn of 90 degrees about up takes +x to -z, and the scale of 2 doubles it.
    ExpectNear(t->TransformVector({1, 0, 0}), {0, 0, -2});  // rotated and scaled, not moved
    ExpectNear(t->InverseTransformDirection(t->TransformDirection({0, 0, 1})), {0, 0, 1});
    t->SetForward({1, 0, 0});
    ExpectNear(t->Forward(), {1, 0, 0});
    t->SetEulerAngles({0, 180, 0});
    EXPECT_NEAR(t->EulerAngles().y, 180, 1e-3f);
    t->SetPosition({1, 0, 0});
    // The same turn about the origin moves the point from (1, 0, 0) to (0, 0, -1).
    t->RotateAround({0, 0, 0}, Vec3::Up, 90);
    ExpectNear(t->Position(), {0, 0, -1});
}

TEST_F(CoreTransformApi, SiblingOrderDetachAndAncestry) {
    Transform* root = SceneObject::Create("Root")->GetTransform();
    Transform* a = SceneObject::Create("A", root)->GetTransform();
    Transform* b = SceneObject::Create("B", root)->GetTransform();
    Transform* c = SceneObject::Create("C", root)->GetTransform();
    Transform* grandChild = SceneObject::Create("G", a)->GetTransform();
    EXPECT_TRUE(grandChild->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(a));
    c->SetAsFirstSibling();
    a->SetAsLastSibling();
    // The order starts as A, B, C. Moving C to the front gives C, A, B, and moving A to the end
    // gives C, B, A.
    EXPECT_EQ(root->Children(), (std::vector<Transform*>{c, b, a}));
    EXPECT_EQ(a->SiblingIndex(), 2);
    root->SetPosition({5, 0, 0});
    b->SetLocalPosition({1, 0, 0});
    // B stands at 5 + 1 = 6 in the world, and its local position has to be rewritten to keep it
    // there once the parent is gone.
    root->DetachChildren();
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_EQ(b->Parent(), nullptr);
    ExpectNear(b->Position(), {6, 0, 0});  // children keep their place in the world
    EXPECT_EQ(grandChild->Parent(), a) << "only the direct children are detached";
}

TEST_F(CoreTransformApi, LookupsByTagTypeAndName) {
    SceneObject* tagged = SceneObject::Create("Tagged");
    tagged->SetTag("Player");
    EXPECT_EQ(SceneObject::FindWithTag("Player"), tagged);
    EXPECT_EQ(SceneObject::FindWithTag("Enemy"), nullptr);
    Transform* t = nullptr;
    EXPECT_TRUE(tagged->TryGetComponent(t));
    EXPECT_EQ(t, tagged->GetTransform());
    Behaviour* none = nullptr;
    // A new scene object has a Transform but no Behaviour, so the lookup reports false.
    EXPECT_FALSE(tagged->TryGetComponent(none));
    // An unknown type name gives null and does not throw.
    EXPECT_EQ(tagged->AddComponentByName("NoSuchType"), nullptr);
}

TEST_F(CoreTransformApi, MaximumDeltaAndFixedStepsPerFrameBoundAFrame) {
    // Both limits must be in place before the Tick that they are meant to bound.
    Time::SetMaximumDeltaTime(0.1f);
    Time::SetMaxFixedStepsPerFrame(0);
    EXPECT_EQ(Time::MaxFixedStepsPerFrame(), 1) << "at least one step per frame";
    Time::SetMaxFixedStepsPerFrame(3);
    // The frame time is cut from 1 second to 0.1, and at most three fixed steps run in it.
    Engine::Instance().Tick(1.0);  // a one-second hitch
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::MaximumDeltaTime(), 0.1f);
    EXPECT_LE(Time::FixedTime(), 3 * Time::FixedDeltaTime() + 1e-6) << "the backlog is dropped";
}

}  // namespace
