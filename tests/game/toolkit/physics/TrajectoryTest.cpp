/*
 * Tests how the path of a thrown body is predicted and shown. MathCalculation integrates the path
 * itself, while PhysicCalculation throws a copy of a template through the real physics scene and
 * must leave that scene as it was. TrajectoryDisplay places markers on the predicted points, and
 * TrajectoryCallOptimazed thins out the update calls. The tests share one config, made in SetUp,
 * and build their floors and ceilings from Slab. Displays are configured while their object is
 * inactive, since they create their markers on activation.
 */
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
        // Ten markers, steps of 0.02 s, 100 predicted points and a marker on every fifth point.
        // The prediction therefore covers about 2 s, and the markers reach point 45.
        config->Set(10, 0.02f, 100, 5);
    }
    void TearDown() override {
        Object::DestroyImmediate(config);
        Fixture::TearDown();
    }
    // The slab is 1 thick and centred on y, so its faces lie at y - 0.5 and y + 0.5. A floor at
    // -0.5 has its top at 0, and a ceiling at 3.5 has its underside at 3.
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
    // Repeats the integration step by step: gravity changes the speed first, then the new speed
    // moves the point. The comparison comes before the move, so point 1 still equals the origin
    // and point 2 is the first to differ, at x = 3 * 0.02 = 0.06.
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
    // Taken as a copy, because the next ShowTrajectory on the same object writes into the same
    // result.
    const std::vector<Vector3> before = math.GetResult().Points;
    Slab("Floor", -0.5f);
    Slab("Ceiling", 3.5f);
    const auto& r = math.ShowTrajectory(nullptr, {0, 1.5f, 0}, {1, -20, 0}, Vector3(0));
    ASSERT_TRUE(r.FirstCollisionPoint.has_value());
    EXPECT_NEAR(r.FirstCollisionPoint->y, 0.0f, 1e-3f);
    ASSERT_TRUE(r.SecondCollisionPointIndex.has_value());
    const int second = *r.SecondCollisionPointIndex;
    // At 20 m/s the body covers 0.4 m a step, so the 1.5 m down to the floor alone take about four
    // steps. The second hit has to come later than that.
    EXPECT_GT(second, 2);
    EXPECT_LT(second, 30);
    // Up to the second collision the path must stay between the floor's top at 0 and the ceiling's
    // underside at 3.
    for (int i = 1; i < second; ++i) {
        EXPECT_GE(r.Points[static_cast<size_t>(i)].y, -1e-3f) << i;
        EXPECT_LE(r.Points[static_cast<size_t>(i)].y, 3.0f + 1e-3f) << i;
    }
    // Points from the second collision on are not written, so they still hold the open-space path
    // of the first call. Whoever reads Points has to stop at SecondCollisionPointIndex.
    for (size_t i = static_cast<size_t>(second); i < 100; ++i) EXPECT_EQ(r.Points[i], before[i]) << i;
}

struct EndCounter {
    int n = 0;
    void On() { ++n; }
};

// The comparisons below are exact, with no tolerance. The prediction has to put saved values back;
// undoing the motion by calculation would leave rounding differences.
TEST_F(TrajectoryTest, PhysicalPredictionLeavesEveryBodyExactlyWhereItWas) {
    Slab("Floor", -0.5f);
    std::vector<Rigidbody*> bodies;
    std::vector<PhysicCalculatedBody*> marks;
    EndCounter ends;
    for (int i = 0; i < 3; ++i) {
        auto* g = SceneObject::Create("Prop");
        // Different heights and tilts give each body its own state, so values restored to the
        // wrong body would show up.
        g->GetTransform()->SetPosition({static_cast<float>(i) * 2.0f, 1.0f + static_cast<float>(i), 0});
        g->GetTransform()->SetRotation(Quat::Euler(10.0f * static_cast<float>(i), 20, 5));
        g->AddComponent<BoxCollider>();
        auto* rb = g->AddComponent<Rigidbody>();
        auto* mark = g->AddComponent<PhysicCalculatedBody>();
        mark->OnEndSimulate.Add(Delegate<void()>(&ends, &EndCounter::On));
        bodies.push_back(rb);
        marks.push_back(mark);
    }
    // Body 0 gets a reactor and body 1 a component to be muted, while body 2 has neither, so the
    // marks are tried with and without attachments.
    auto* react = bodies[0]->GetSceneObject()->AddComponent<PhysicReact>();
    auto* muted = bodies[1]->GetSceneObject()->AddComponent<RigidbodyPhysicBodyWrapper>();
    marks[0]->AddReactor(react);
    marks[1]->AddDisabledBySimulation(muted);
    for (int i = 0; i < 7; ++i) Engine::Instance().Tick(0.02);  // moving, spinning, falling
    // Free fall adds no spin to a body released at rest, so one body is given some. Without it the
    // angular velocity check might compare nothing but zeros.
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
        // The transform is checked beside the body, because restoring only one of the two would
        // leave the object drawn and simulated in different places.
        EXPECT_EQ(bodies[i]->GetTransform()->Position(), before[i].position) << i;
        EXPECT_FALSE(marks[i]->IsSimulate());
    }
    // One prediction ran, so each of the three marks reports its end once.
    EXPECT_EQ(ends.n, 3);
    EXPECT_TRUE(muted->Enabled());
    // The prediction steps physics by itself; the automatic step must be on again afterwards or
    // the scene would stand still.
    EXPECT_TRUE(Physics::AutoSimulation());
    EXPECT_TRUE(react->IsSimulationEnabled());  // cleared at the next frame
    Engine::Instance().Tick(0.02);
    EXPECT_FALSE(react->IsSimulationEnabled());
    // The copy flew with its launch speed and is gone.
    EXPECT_NEAR(r.Points[49].x, 2.0f * 50 * 0.02f, 0.05f);
    EXPECT_LT(r.Points[99].y, r.Points[0].y - 5.0f);
    EXPECT_FALSE(r.SecondCollisionPointIndex.has_value());
    int bulletsAlive = 0;
    // Adds one for each root object named "Bullet". Inactive objects are listed too, which is why
    // the template is expected here.
    for (SceneObject* g : SceneLoader::ActiveScene()->RootObjects()) bulletsAlive += g->Name() == "Bullet";
    EXPECT_EQ(bulletsAlive, 1);  // only the template
}

TEST_F(TrajectoryTest, DisplayPutsOneMarkerEveryFewStepsAndHidesTheRest) {
    auto* marker = SceneObject::Create("Ball");
    marker->SetActive(false);
    auto* impact = SceneObject::Create("Impact");
    impact->SetActive(false);
    config->SetRigballCollisionPrefab(impact);
    // Falls from 1 at 0 to 0 at 10, which makes a marker's scale tell where on the curve it was
    // read.
    config->SetSizeByDistance(AnimationCurve::Linear(0, 1, 10, 0));
    auto* target = SceneObject::Create("Target");
    auto* go = SceneObject::Create("Shooter");
    // Inactive while it is set up: the markers are created on activation, and by then the config
    // and the prefab must be in place.
    go->SetActive(false);
    go->GetTransform()->SetPosition({0, 50, 0});
    auto* display = go->AddComponent<TrajectoryDisplay>();
    display->SetConfig(config);
    display->SetBulletPrefab(marker);
    display->SetTarget(target);
    display->SetVelocity({5, 0, 0});
    go->SetActive(true);
    // Activating the display hides the target, and it stays hidden until EnableTrajectory.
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
        // Marker k stands on step 5k. The last one, k = 9, is on step 45 and has scale 1 - 45 /
        // 100 = 0.55, the curve's value at 4.5.
        EXPECT_NEAR(m->GetTransform()->LocalScale().x, 1.0f - static_cast<float>(k * 5) / 100.0f, 1e-4f);
    }
    EXPECT_FALSE(display->ImpactMarker()->ActiveSelf());  // nothing hit

    Slab("Floor", 49.0f);  // now the throw lands: the impact marker shows where
    display->UpdateTrajectory({});
    ASSERT_TRUE(display->ImpactMarker()->ActiveSelf());
    // The slab is centred at 49, so its top, where the throw lands, is at 49.5.
    EXPECT_NEAR(display->ImpactMarker()->GetTransform()->Position().y, 49.5f, 1e-3f);
    display->DisableTrajectory();
    // Disabling hides the markers but keeps them, so they can be used again by the call below.
    for (auto& m : display->Markers()) EXPECT_FALSE(m->ActiveSelf());
    EXPECT_FALSE(target->ActiveSelf());
    display->UpdateTrajectoryBalls({0, 0, 0}, {1, 0, 0});
    // This call spaces the markers one step apart, not five: marker 3 at 1 m/s is at 3 * 0.02 =
    // 0.06.
    EXPECT_NEAR(display->Markers()[3].Get()->GetTransform()->Position().x, 0.06f, 1e-5f);
}

TEST_F(TrajectoryTest, DisplayEndsThePathAtTheSecondBounceAndHidesTheMarkersBeyond) {
    // Must come before the display is activated, since the number of markers is fixed then. With a
    // marker on every step, marker k and point k share an index.
    config->Set(40, 0.02f, 100, 1);  // a marker on every step
    auto* impact = SceneObject::Create("Impact");
    impact->SetActive(false);
    config->SetRigballCollisionPrefab(impact);
    auto* ball = SceneObject::Create("Ball");
    ball->SetActive(false);
    auto* go = SceneObject::Create("Shooter");
    go->SetActive(false);
    go->GetTransform()->SetPosition({0, 1.5f, 0});
    auto* display = go->AddComponent<TrajectoryDisplay>();
    display->SetConfig(config);
    display->SetBulletPrefab(ball);
    display->SetVelocity({1, -20, 0});
    go->SetActive(true);
    ASSERT_EQ(display->Markers().size(), 40u);
    // Shows all 40 markers first, so those beyond the second bounce have to be actively hidden by
    // the next update.
    display->UpdateTrajectory({});  // open space: all 40 markers along the fall
    for (auto& m : display->Markers()) ASSERT_TRUE(m->ActiveSelf());

    Slab("Floor", -0.5f);
    Slab("Ceiling", 3.5f);
    display->UpdateTrajectory({});
    const auto& r = display->Predictor(false)->GetResult();
    ASSERT_TRUE(r.SecondCollisionPointIndex.has_value());
    const size_t second = static_cast<size_t>(*r.SecondCollisionPointIndex);
    // Guarantees that the loop below reaches its else branch and really looks at hidden markers.
    ASSERT_LT(second, 40u);
    for (size_t k = 0; k < 40; ++k) {
        SceneObject* m = display->Markers()[k].Get();
        if (k < second) {
            EXPECT_TRUE(m->ActiveSelf()) << k;
            EXPECT_NEAR(glm::length(m->GetTransform()->Position() - r.Points[k]), 0.0f, 1e-5f) << k;
            EXPECT_GE(m->GetTransform()->Position().y, -1e-3f) << "between floor and ceiling " << k;
            EXPECT_LE(m->GetTransform()->Position().y, 3.0f + 1e-3f) << k;
        } else {
            EXPECT_FALSE(m->ActiveSelf()) << "no marker from the old path at " << k;
        }
    }
    ASSERT_TRUE(display->ImpactMarker()->ActiveSelf());
    // The impact marker belongs to the first collision, on the floor at 0, and not to the second
    // one at the ceiling.
    EXPECT_NEAR(display->ImpactMarker()->GetTransform()->Position().y, 0.0f, 1e-3f);
}

TEST_F(TrajectoryTest, MarkersComeBackWhenTheDisplayIsSwitchedOnAgain) {
    auto* ball = SceneObject::Create("Ball");
    ball->SetActive(false);
    auto* impact = SceneObject::Create("Impact");
    impact->SetActive(false);
    config->SetRigballCollisionPrefab(impact);
    auto* go = SceneObject::Create("Shooter");
    go->SetActive(false);
    auto* display = go->AddComponent<TrajectoryDisplay>();
    display->SetConfig(config);
    display->SetBulletPrefab(ball);
    display->SetVelocity({5, 0, 0});
    go->SetActive(true);
    // Its top is at -2.5, below the shooter at the origin, so the throw lands and the impact
    // marker is needed.
    Slab("Floor", -3.0f);
    display->UpdateTrajectory({});
    // Switching the display off empties Markers(), so the references are copied out first. A Ref
    // turns false once its object is destroyed, which the last lines of the test rely on.
    std::vector<Ref<SceneObject>> first(display->Markers().begin(), display->Markers().end());
    Ref<SceneObject> firstImpact(display->ImpactMarker());
    // Two rounds, because leftovers would add up. Each activation should leave 10 markers and 1
    // impact marker as children, 11 in total, not 22.
    for (int round = 0; round < 2; ++round) {
        go->SetActive(false);
        EXPECT_TRUE(display->Markers().empty());
        EXPECT_EQ(display->ImpactMarker(), nullptr);
        Engine::Instance().Tick(0.02);
        go->SetActive(true);
        ASSERT_EQ(display->Markers().size(), 10u) << round;
        for (auto& m : display->Markers()) EXPECT_FALSE(m->ActiveSelf()) << "new markers wait hidden";
        display->UpdateTrajectory({});
        for (auto& m : display->Markers()) EXPECT_TRUE(m->ActiveSelf());
        ASSERT_NE(display->ImpactMarker(), nullptr);
        EXPECT_TRUE(display->ImpactMarker()->ActiveSelf());
        EXPECT_EQ(go->GetTransform()->ChildCount(), 11) << "the old markers are gone " << round;
    }
    for (auto& m : first) EXPECT_FALSE(m);
    EXPECT_FALSE(firstImpact);
}

class CountingReact : public PhysicReact {
    SS_CLASS(CountingReact, PhysicReact)
    SS_FIELDS()
  public:
    int reactions = 0;

  protected:
    // Runs only for collisions that PhysicReact lets through, so the count stays put while a
    // prediction holds the reactor back.
    void CollisionReaction(const Collision&) override { ++reactions; }
};

// Put on the thrown body's template, it looks at the scene from inside a prediction.
class PredictionSpy : public Behaviour {
    SS_CLASS(PredictionSpy, Behaviour)
    SS_FIELDS()
  public:
    // The defaults are the opposite of what the test expects. If no contact ever happened, the
    // checks would fail and not pass by accident.
    struct Seen {
        int contacts = 0;
        bool simulating = false, mutedEnabled = true, reactorHeld = false;
    };
    // Static, because the contact is felt by the copy that the prediction makes and removes. The
    // test has no pointer to it, and a member's value would be gone with it.
    static Seen& seen() {
        static Seen s;
        return s;
    }
    static inline PhysicCalculatedBody* mark = nullptr;
    static inline Behaviour* muted = nullptr;
    static inline PhysicReact* react = nullptr;
    // Records the state at the moment of contact, when the prediction is still running. A later
    // contact overwrites the flags and only the count adds up.
    void ContactBegins(const Collision&) override {
        Seen& s = seen();
        ++s.contacts;
        s.simulating = mark->IsSimulate();
        s.mutedEnabled = muted->Enabled();
        s.reactorHeld = react->IsSimulationEnabled();
    }
};

TEST_F(TrajectoryTest, DuringAPhysicalPredictionTheSceneHoldsBackAndTheAutomaticStepIsPutBack) {
    for (bool autoStep : {true, false}) {
        SCOPED_TRACE(autoStep ? "automatic step on" : "automatic step off");
        auto* target = SceneObject::Create("Target");
        target->GetTransform()->SetPosition({0, 0.5f, 0});
        target->AddComponent<BoxCollider>();
        // Kinematic, so neither the predicted hit nor the real one moves the target.
        target->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* mark = target->AddComponent<PhysicCalculatedBody>();
        auto* react = target->AddComponent<CountingReact>();
        auto* muted = target->AddComponent<RigidbodyPhysicBodyWrapper>();
        mark->AddReactor(react);
        mark->AddDisabledBySimulation(muted);
        // The statics outlive a round, so they are cleared and pointed at this round's components
        // before the prediction starts.
        PredictionSpy::seen() = {};
        PredictionSpy::mark = mark;
        PredictionSpy::muted = muted;
        PredictionSpy::react = react;

        auto* bullet = SceneObject::Create("Bullet");
        bullet->AddComponent<SphereCollider>()->SetRadius(0.1f);
        bullet->AddComponent<Rigidbody>();
        bullet->AddComponent<PredictionSpy>();
        bullet->SetActive(false);
        Physics::SetAutoSimulation(autoStep);
        PhysicCalculation physic(config);
        physic.ShowTrajectory(bullet, {0, 3, 0}, Vector3(0), Vector3(0));  // drops onto the target
        EXPECT_EQ(Physics::AutoSimulation(), autoStep) << "put back as it was, not forced on";
        // The second half of the round needs physics to run with the engine's ticks, also when the
        // round began with the automatic step off.
        Physics::SetAutoSimulation(true);

        const PredictionSpy::Seen seen = PredictionSpy::seen();
        ASSERT_GE(seen.contacts, 1) << "the copy landed during the prediction";
        EXPECT_TRUE(seen.simulating);
        EXPECT_FALSE(seen.mutedEnabled) << "listed components are off while the copy flies";
        EXPECT_TRUE(seen.reactorHeld);
        EXPECT_EQ(react->reactions, 0) << "the prediction's collision is not reacted to";
        EXPECT_TRUE(muted->Enabled());
        // From the next frame on real collisions count again.
        Engine::Instance().Tick(0.02);
        EXPECT_FALSE(react->IsSimulationEnabled());
        auto* real = SceneObject::Create("Real");
        real->GetTransform()->SetPosition({0, 1.5f, 0});
        real->AddComponent<SphereCollider>()->SetRadius(0.1f);
        real->AddComponent<Rigidbody>();
        // 40 ticks are 0.8 s, enough for the ball to fall onto the target. It begins contact once,
        // and resting there adds no further reaction.
        for (int i = 0; i < 40; ++i) Engine::Instance().Tick(0.02);
        EXPECT_EQ(react->reactions, 1);
        // The next round places its objects at the same spots, so these have to go first.
        Object::DestroyImmediate(target);
        Object::DestroyImmediate(bullet);
        Object::DestroyImmediate(real);
    }
}

// The copy is thrown as the real body would be: with its speed and its spin (without them the
// prediction would be a plain drop from the origin).
TEST_F(TrajectoryTest, PhysicalPredictionThrowsTheCopyWithItsSpin) {
    Slab("Floor", -0.5f);
    auto* bullet = SceneObject::Create("Bullet");
    bullet->AddComponent<SphereCollider>()->SetRadius(0.25f);
    bullet->AddComponent<Rigidbody>();
    bullet->SetActive(false);
    // Two calculations, because each keeps its own result and a and b are references. With a
    // single one, both would show the last throw.
    PhysicCalculation still(config), spun(config);
    const auto& a = still.ShowTrajectory(bullet, {0, 1, 0}, Vector3(0), Vector3(0));
    // The ball's lowest point would move at 40 * 0.25 = 10 m/s towards -x, so friction on landing
    // pushes the ball towards +x.
    const auto& b = spun.ShowTrajectory(bullet, {0, 1, 0}, Vector3(0), {0, 0, -40});
    EXPECT_EQ(a.Points[5], b.Points[5]) << "spin changes nothing in the air";
    EXPECT_NEAR(a.Points[99].x, 0.0f, 1e-3f) << "without spin it lands and stays";
    EXPECT_GT(b.Points[99].x, 0.5f) << "with spin it rolls off on landing";
}

// Stands in for the real display and counts which calls get through to it.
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
    // 0.05 is within the tolerance of zero and is held back, while 1 is passed on. 1.05 is only
    // 0.05 further and is held back, and 1.2 is beyond the tolerance again. That makes two
    // updates.
    opt->UpdateTrajectory({0.05f, 0, 0});  // still near the reset position (zero)
    opt->UpdateTrajectory({1, 0, 0});
    opt->UpdateTrajectory({1.05f, 0, 0});
    opt->UpdateTrajectory({1.2f, 0, 0});
    opt->DisableTrajectory();
    // Enabling and disabling are passed straight on, without any distance check.
    EXPECT_EQ(inner->enables, 1);
    EXPECT_EQ(inner->updates, 2);
    EXPECT_EQ(inner->disables, 1);
}

TEST_F(TrajectoryTest, WrapperWithoutABodyReadsZeroAndLogs) {
    auto* go = SceneObject::Create("Loose");
    auto* w = go->AddComponent<RigidbodyPhysicBodyWrapper>();
    EXPECT_EQ(w->Velocity(), Vector3(0));
    w->SetAngularVelocity({1, 1, 1});
    // The search is for a part of the line, so "velocity get" would match an angular velocity read
    // as well. Only Velocity() was read here, which keeps the count at one.
    EXPECT_EQ(LogCount("velocity get"), 1);
    EXPECT_EQ(LogCount("angular velocity set"), 1);
    auto* withBody = SceneObject::Create("Body");
    auto* rb = withBody->AddComponent<Rigidbody>();
    auto* w2 = withBody->AddComponent<RigidbodyPhysicBodyWrapper>();
    w2->SetVelocity({0, 3, 0});
    EXPECT_FLOAT_EQ(rb->Velocity().y, 3.0f);
}

}  // namespace
