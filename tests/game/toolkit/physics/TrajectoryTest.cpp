#include "ToolkitPhysicsSupport.h"
#include "game/toolkit/trajectory/PhysicBodyBase.h"
#include "game/toolkit/trajectory/PhysicCalculatedBody.h"
#include "game/toolkit/trajectory/TrajectoryCalculationBase.h"
#include "game/toolkit/trajectory/TrajectoryDisplay.h"

using namespace engine;
using namespace game;

namespace {

class TrajectoryTest : public toolkittest::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        config = new TrajectoryConfig();
        config->Set(10, 0.02f, 100, 5);
    }
    void TearDown() override {
        Object::DestroyImmediate(config);
        Fixture::TearDown();
    }
    static BoxCollider* Slab(const char* name, float y, bool trigger = false) {
        auto* g = SceneObject::Create(name);
        g->GetTransform()->SetPosition({0, y, 0});
        auto* c = g->AddComponent<BoxCollider>();
        c->SetSize({100, 1, 100});
        c->SetIsTrigger(trigger);
        return c;
    }
    TrajectoryConfig* config = nullptr;
};

TEST_F(TrajectoryTest, MathPredictionWithoutSolidCollidersFillsEveryPoint) {
    Slab("Mist", 5, true);  // a trigger in the way changes nothing
    MathCalculation math(config);
    const Vector3 origin(0, 10, 0), speed(3, 4, 0);
    const auto& r = math.ShowTrajectory(nullptr, origin, speed, Vector3(0));
    ASSERT_EQ(r.Points.size(), 100u);
    Vector3 p = origin, v = speed;
    const Vector3 g = Physics::Gravity();
    EXPECT_EQ(r.Points[0], origin);
    for (size_t i = 1; i < 100; ++i) {
        v += g * 0.02f;
        EXPECT_NEAR(glm::length(r.Points[i] - p), 0.0f, 1e-3f) << i;
        p += v * 0.02f;
    }
    EXPECT_FALSE(r.FirstCollisionPoint.has_value());
    EXPECT_FALSE(r.SecondCollisionPointIndex.has_value());
}

TEST_F(TrajectoryTest, MathPredictionBouncesOnceAndStopsAtTheSecondCollision) {
    MathCalculation math(config);
    math.ShowTrajectory(nullptr, {0, 1.5f, 0}, {1, -20, 0}, Vector3(0));  // open space: every point set
    const std::vector<Vector3> before = math.GetResult().Points;
    Slab("Floor", -0.5f);
    Slab("Ceiling", 3.5f);
    const auto& r = math.ShowTrajectory(nullptr, {0, 1.5f, 0}, {1, -20, 0}, Vector3(0));
    ASSERT_TRUE(r.FirstCollisionPoint.has_value());
    EXPECT_NEAR(r.FirstCollisionPoint->y, 0.0f, 1e-3f);
    ASSERT_TRUE(r.SecondCollisionPointIndex.has_value());
    const int second = *r.SecondCollisionPointIndex;
    EXPECT_GT(second, 2);
    EXPECT_LT(second, 30);
    for (int i = 1; i < second; ++i) {
        EXPECT_GE(r.Points[static_cast<size_t>(i)].y, -1e-3f) << i;
        EXPECT_LE(r.Points[static_cast<size_t>(i)].y, 3.0f + 1e-3f) << i;
    }
    for (size_t i = static_cast<size_t>(second); i < 100; ++i) EXPECT_EQ(r.Points[i], before[i]) << i;
}

struct EndCounter {
    int n = 0;
    void On() { ++n; }
};

TEST_F(TrajectoryTest, PhysicalPredictionLeavesEveryBodyExactlyWhereItWas) {
    Slab("Floor", -0.5f);
    std::vector<Rigidbody*> bodies;
    std::vector<PhysicCalculatedBody*> marks;
    EndCounter ends;
    for (int i = 0; i < 3; ++i) {
        auto* g = SceneObject::Create("Prop");
        g->GetTransform()->SetPosition({static_cast<float>(i) * 2.0f, 1.0f + static_cast<float>(i), 0});
        g->GetTransform()->SetRotation(Quat::Euler(10.0f * static_cast<float>(i), 20, 5));
        g->AddComponent<BoxCollider>();
        auto* rb = g->AddComponent<Rigidbody>();
        auto* mark = g->AddComponent<PhysicCalculatedBody>();
        mark->OnEndSimulate.Add(Delegate<void()>(&ends, &EndCounter::On));
        bodies.push_back(rb);
        marks.push_back(mark);
    }
    auto* react = bodies[0]->GetSceneObject()->AddComponent<PhysicReact>();
    auto* muted = bodies[1]->GetSceneObject()->AddComponent<RigidbodyPhysicBodyWrapper>();
    marks[0]->AddReactor(react);
    marks[1]->AddDisabledBySimulation(muted);
    for (int i = 0; i < 7; ++i) Engine::Instance().Tick(0.02);  // moving, spinning, falling
    bodies[2]->SetAngularVelocity({1, 2, 3});
    std::vector<BodyData> before;
    for (Rigidbody* rb : bodies)
        before.push_back({rb->Position(), rb->Rotation(), rb->Velocity(), rb->AngularVelocity()});

    auto* bullet = SceneObject::Create("Bullet");
    bullet->AddComponent<SphereCollider>()->SetRadius(0.1f);
    bullet->AddComponent<Rigidbody>();
    bullet->SetActive(false);  // a template
    PhysicCalculation physic(config);
    const auto& r = physic.ShowTrajectory(bullet, {0, 20, 0}, {2, 0, 0}, Vector3(0));

    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i]->Position(), before[i].position) << i;
        EXPECT_EQ(bodies[i]->Rotation(), before[i].rotation) << i;
        EXPECT_EQ(bodies[i]->Velocity(), before[i].velocity) << i;
        EXPECT_EQ(bodies[i]->AngularVelocity(), before[i].angularVelocity) << i;
        EXPECT_EQ(bodies[i]->GetTransform()->Position(), before[i].position) << i;
        EXPECT_FALSE(marks[i]->IsSimulate());
    }
    EXPECT_EQ(ends.n, 3);
    EXPECT_TRUE(muted->Enabled());
    EXPECT_TRUE(Physics::AutoSimulation());
    EXPECT_TRUE(react->IsSimulationEnabled());  // cleared at the next frame
    Engine::Instance().Tick(0.02);
    EXPECT_FALSE(react->IsSimulationEnabled());
    // The copy flew with its launch speed and is gone.
    EXPECT_NEAR(r.Points[49].x, 2.0f * 50 * 0.02f, 0.05f);
    EXPECT_LT(r.Points[99].y, r.Points[0].y - 5.0f);
    EXPECT_FALSE(r.SecondCollisionPointIndex.has_value());
    int bulletsAlive = 0;
    for (SceneObject* g : SceneLoader::GetActiveScene()->RootObjects()) bulletsAlive += g->Name() == "Bullet";
    EXPECT_EQ(bulletsAlive, 1);  // only the template
}

TEST_F(TrajectoryTest, DisplayPutsOneMarkerEveryFewStepsAndHidesTheRest) {
    auto* marker = SceneObject::Create("Ball");
    marker->SetActive(false);
    auto* impact = SceneObject::Create("Impact");
    impact->SetActive(false);
    config->SetRigballCollisionPrefab(impact);
    config->SetSizeByDistance(AnimationCurve::Linear(0, 1, 10, 0));
    auto* target = SceneObject::Create("Target");
    auto* go = SceneObject::Create("Shooter");
    go->SetActive(false);
    go->GetTransform()->SetPosition({0, 50, 0});
    auto* display = go->AddComponent<TrajectoryDisplay>();
    display->SetConfig(config);
    display->SetBulletPrefab(marker);
    display->SetTarget(target);
    display->SetVelocity({5, 0, 0});
    go->SetActive(true);
    EXPECT_FALSE(target->ActiveSelf());
    ASSERT_EQ(display->Markers().size(), 10u);
    display->EnableTrajectory();
    EXPECT_TRUE(target->ActiveSelf());
    display->UpdateTrajectory({1, 2, 3});
    const auto& pts = display->Predictor(false)->GetResult().Points;
    ASSERT_EQ(pts.size(), 100u);
    for (size_t k = 0; k < 10; ++k) {
        SceneObject* m = display->Markers()[k].Get();
        ASSERT_TRUE(m->ActiveSelf()) << k;
        EXPECT_EQ(m->GetTransform()->Position(), pts[k * 5]) << k;
        EXPECT_NEAR(m->GetTransform()->LocalScale().x, 1.0f - static_cast<float>(k * 5) / 100.0f, 1e-4f);
    }
    EXPECT_FALSE(display->ImpactMarker()->ActiveSelf());  // nothing hit

    Slab("Floor", 49.0f);  // now the throw lands: the impact marker shows where
    display->UpdateTrajectory({});
    ASSERT_TRUE(display->ImpactMarker()->ActiveSelf());
    EXPECT_NEAR(display->ImpactMarker()->GetTransform()->Position().y, 49.5f, 1e-3f);
    display->DisableTrajectory();
    for (auto& m : display->Markers()) EXPECT_FALSE(m->ActiveSelf());
    EXPECT_FALSE(target->ActiveSelf());
    display->UpdateTrajectoryBalls({0, 0, 0}, {1, 0, 0});
    EXPECT_NEAR(display->Markers()[3].Get()->GetTransform()->Position().x, 0.06f, 1e-5f);
}

class CountingTrajectory : public TrajectoryBase {
    SS_CLASS(CountingTrajectory, TrajectoryBase)
    SS_FIELDS()
  public:
    int enables = 0, updates = 0, disables = 0;
    void EnableTrajectory() override { ++enables; }
    void UpdateTrajectory(Vector3) override { ++updates; }
    void DisableTrajectory() override { ++disables; }
};

TEST_F(TrajectoryTest, OptimisedCallsForwardOnlyWhenTheTargetMovedEnough) {
    auto* go = SceneObject::Create("Aim");
    auto* inner = go->AddComponent<CountingTrajectory>();
    go->SetActive(false);
    auto* opt = go->AddComponent<TrajectoryCallOptimazed>();
    opt->SetConfig(config);  // tolerance 0.1
    opt->SetAttached(inner);
    go->SetActive(true);
    opt->EnableTrajectory();
    opt->UpdateTrajectory({0.05f, 0, 0});  // still near the reset position (zero)
    opt->UpdateTrajectory({1, 0, 0});
    opt->UpdateTrajectory({1.05f, 0, 0});
    opt->UpdateTrajectory({1.2f, 0, 0});
    opt->DisableTrajectory();
    EXPECT_EQ(inner->enables, 1);
    EXPECT_EQ(inner->updates, 2);
    EXPECT_EQ(inner->disables, 1);
}

TEST_F(TrajectoryTest, WrapperWithoutABodyReadsZeroAndLogs) {
    auto* go = SceneObject::Create("Loose");
    auto* w = go->AddComponent<RigidbodyPhysicBodyWrapper>();
    EXPECT_EQ(w->Velocity(), Vector3(0));
    w->SetAngularVelocity({1, 1, 1});
    EXPECT_EQ(LogCount("velocity get"), 1);
    EXPECT_EQ(LogCount("angular velocity set"), 1);
    auto* withBody = SceneObject::Create("Body");
    auto* rb = withBody->AddComponent<Rigidbody>();
    auto* w2 = withBody->AddComponent<RigidbodyPhysicBodyWrapper>();
    w2->SetVelocity({0, 3, 0});
    EXPECT_FLOAT_EQ(rb->Velocity().y, 3.0f);
}

}  // namespace
