// Drawn poses between physics steps: 50 steps a second under 60 frames a second.
#include <vector>

#include "PhysicsTestSupport.h"

using namespace engine;
using phystest::PhysicsFixture;

namespace {

// Records the x of some transforms while the renderer would draw them.
class DrawProbe : public Subsystem {
  public:
    std::vector<Transform*> watched;
    std::vector<std::vector<float>> drawn;
    const char* Name() const override { return "Draw probe"; }
    void OnRender() override {
        drawn.resize(watched.size());
        for (size_t i = 0; i < watched.size(); ++i) drawn[i].push_back(watched[i]->Position().x);
    }
};

// Game code: reads its body's pose each frame and, when asked, moves a kinematic body itself.
class Walker : public Behaviour {
    SS_CLASS(Walker, Behaviour)
    SS_FIELDS()
  public:
    Rigidbody* body = nullptr;
    float speed = 0;  // moves the transform itself when not zero
    std::vector<float> seen;
    bool consistent = true;
    void EachFrame() override {
        if (speed != 0) GetTransform()->Translate({speed * Time::DeltaTime(), 0, 0}, true);
        const float x = GetTransform()->Position().x;
        seen.push_back(x);
        if (body && std::fabs(body->Position().x - x) > 1e-5f) consistent = false;
    }
};

class InterpolationTest : public PhysicsFixture {
  protected:
    DrawProbe probe;
    void SetUp() override {
        PhysicsFixture::SetUp();
        RegisterType<Walker>();
        Engine::Instance().Install(probe, SubsystemPhase::Cameras);
    }
    void TearDown() override {
        Engine::Instance().Uninstall(probe);
        PhysicsFixture::TearDown();
    }
    void Frames60(int n) {
        for (int i = 0; i < n; ++i) Engine::Instance().Tick(1.0 / 60.0);
    }
    Rigidbody* Glider(Vector3 p, float speed) {
        Rigidbody* rb = Ball(p, 0.25f);
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0);
        rb->SetVelocity({speed, 0, 0});
        return rb;
    }
};

TEST_F(InterpolationTest, ABodyAtConstantSpeedIsDrawnAdvancingEquallyEachFrame) {
    Rigidbody* rb = Glider({0, 5, 0}, 3);
    auto* walker = rb->GetSceneObject()->AddComponent<Walker>();
    walker->body = rb;
    probe.watched = {rb->GetTransform()};
    Frames60(60);
    const std::vector<float>& x = probe.drawn[0];
    ASSERT_EQ(x.size(), 60u);
    for (size_t i = 3; i < x.size(); ++i) EXPECT_NEAR(x[i] - x[i - 1], 3.0f / 60.0f, 1e-4f) << "frame " << i;
    // Game code sees the physics pose: whole steps of 3 m/s x 0.02 s, one frame in six unchanged.
    EXPECT_TRUE(walker->consistent) << "the transform and the body agree in game code";
    int still = 0;
    for (size_t i = 1; i < walker->seen.size(); ++i) {
        const float d = walker->seen[i] - walker->seen[i - 1];
        EXPECT_TRUE(std::fabs(d) < 1e-5f || std::fabs(d - 0.06f) < 1e-4f) << d;
        still += std::fabs(d) < 1e-5f;
    }
    EXPECT_GE(still, 8);
    EXPECT_NEAR(rb->GetTransform()->Position().x, rb->Position().x, 1e-6f)
        << "after the frame, the physics pose";
}

TEST_F(InterpolationTest, BodiesPlacedByGameCodeAreDrawnWhereTheyWerePut) {
    // A kinematic body moved by game code each frame, and a body teleported mid-flight.
    auto* k = SceneObject::Create("Lift");
    k->AddComponent<BoxCollider>();
    k->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* lift = k->AddComponent<Walker>();
    lift->speed = 2;
    Rigidbody* flyer = Glider({0, 5, 5}, 3);
    probe.watched = {k->GetTransform(), flyer->GetTransform()};
    Frames60(30);
    for (size_t i = 0; i < lift->seen.size(); ++i)
        EXPECT_FLOAT_EQ(probe.drawn[0][i], lift->seen[i]) << "drawn where game code put it, frame " << i;
    flyer->GetTransform()->SetPosition({-20, 5, 5});
    Frames60(1);
    // Drawn between the teleport spot and one step on from it, never blended from before it.
    EXPECT_GE(probe.drawn[1].back(), -20.0f - 1e-4f);
    EXPECT_LE(probe.drawn[1].back(), -20.0f + 0.06f + 1e-4f);
}

}  // namespace
