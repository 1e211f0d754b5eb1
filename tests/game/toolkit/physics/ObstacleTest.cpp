/*
 * Checks how obstacles turn running time into a value from 0 to 1 and that value into a body's
 * motion. Make builds the obstacle and switches automatic simulation off, so tests count steps of
 * 0.02 s by hand and derive the expected numbers from the count. The last test switches simulation
 * on again and lets the engine do the stepping.
 */
#include "ToolkitPhysicsSupport.h"
#include "game/toolkit/obstacles/DynamicObstacle.h"

using namespace engine;
using namespace game;

namespace {

class ObstacleTest : public toolkittest::Fixture {
  protected:
    // A kinematic box with an obstacle driving it; the obstacle is not run by the engine here,
    // each physics step is one EachPhysicsStep plus one world step.
    DynamicObstacle* Make(Poly<DynamicMovingType> type, Vector3 at = {0, 0, 0}, bool kinematic = true) {
        auto* go = SceneObject::Create("Obstacle");
        go->GetTransform()->SetPosition(at);
        go->AddComponent<BoxCollider>();
        body = go->AddComponent<Rigidbody>();
        body->SetIsKinematic(kinematic);
        auto* o = go->AddComponent<DynamicObstacle>();
        o->Handler = body;
        o->SetMovingType(std::move(type));
        Physics::SetAutoSimulation(false);
        return o;
    }
    void Step(DynamicObstacle* o) {
        // The obstacle goes first because it only sets where the body should go; the world step
        // then moves the body there. In the other order the body would lag one step behind.
        o->EachPhysicsStep();
        Physics::Simulate(0.02f);
    }
    static Poly<DynamicMovingType> MovingBetween(Vector3 min, Vector3 max) {
        auto m = std::make_unique<Moving>();
        m->_min = min;
        m->_max = max;
        return Poly<DynamicMovingType>(std::move(m));
    }
    // Set by each Make call, so it refers to the body of the latest obstacle.
    Rigidbody* body = nullptr;
};

TEST_F(ObstacleTest, ValueIsClampedAndAMissingMovingTypeFails) {
    DynamicObstacle* o = Make(MovingBetween({-1, 0, 0}, {1, 0, 0}));
    // Without the start from the current position, the value maps straight onto min and max: 0
    // gives x = -1 although the body was created at 0.
    o->StartMoveFromThisPosition = false;
    o->SetValue(1.7f);
    EXPECT_FLOAT_EQ(o->Value(), 1.0f);
    o->SetValue(-0.3f);
    EXPECT_FLOAT_EQ(o->Value(), 0.0f);
    Physics::Simulate(0.02f);
    EXPECT_NEAR(body->Position().x, -1.0f, 1e-5f);  // the value drove the body in the step

    o->SetMovingType(nullptr);
    try {
        o->SetValue(0.5f);
        FAIL() << "no error";
    } catch (const ObstacleError& e) {
        EXPECT_STREQ(e.what(), "тип передвижения не задан");
    }
    Step(o);  // the automatic run logs it and stops instead of failing each step
    EXPECT_FALSE(o->AutoMove());
}

// The path is 4 long and centred on the body, from x = 3 to 7. The first step evaluates at time
// 0.5 and only then advances it to 0.52. After 25 more steps the value is 0.5 + 0.5 = 1, so x = 5
// + 4 - 2 = 7.
TEST_F(ObstacleTest, AMoveStartingHalfwayRunsFromHalfAndKeepsTheBodyInPlace) {
    DynamicObstacle* o = Make(MovingBetween({-2, 0, 0}, {2, 0, 0}), {5, 1, 0});
    Step(o);
    EXPECT_FLOAT_EQ(o->Value(), 0.5f);
    EXPECT_NEAR(body->Position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(o->RunTime(), 0.52f, 1e-6f);
    for (int i = 0; i < 25; ++i) Step(o);
    EXPECT_NEAR(body->Position().x, 5.0f + 4.0f * (0.5f + 0.02f * 25) - 2.0f, 1e-3f);
}

TEST_F(ObstacleTest, PingPongAndRepeatTiming) {
    struct Case {
        DynamicObstacle::AutoModeLoopType loop;
        int step;
        float value;
    };
    // Step n evaluates at (n - 1) * 0.02 s. Step 76 is at 1.5, which PingPong folds back to 0.5;
    // step 52 is at 1.02, which Repeat wraps to 0.02.
    const Case cases[] = {
        {DynamicObstacle::AutoModeLoopType::PingPong, 1, 0.0f},
        {DynamicObstacle::AutoModeLoopType::PingPong, 26, 0.5f},
        {DynamicObstacle::AutoModeLoopType::PingPong, 51, 1.0f},
        {DynamicObstacle::AutoModeLoopType::PingPong, 76, 0.5f},
        {DynamicObstacle::AutoModeLoopType::PingPong, 101, 0.0f},
        {DynamicObstacle::AutoModeLoopType::Repeat, 50, 0.98f},
        {DynamicObstacle::AutoModeLoopType::Repeat, 52, 0.02f},
    };
    for (const Case& c : cases) {
        DynamicObstacle* o = Make(MovingBetween({0, 0, 0}, {10, 0, 0}));
        o->StartMoveFromThisPosition = false;
        o->SetAutoLoopType(c.loop);
        // Only the value is checked, so the world is not stepped.
        for (int i = 0; i < c.step; ++i) o->EachPhysicsStep();
        EXPECT_NEAR(o->Value(), c.value, 1e-4f) << static_cast<int>(c.loop) << " step " << c.step;
        Object::DestroyImmediate(o->GetSceneObject());
    }
}

TEST_F(ObstacleTest, RotatingTurnsRelativeToItsStartAndWarnsOnceAboutTheStart) {
    auto r = std::make_unique<Rotating>();
    r->_axis = {0, 1, 0};
    DynamicObstacle* o = Make(Poly<DynamicMovingType>(std::move(r)));
    // The rotation is set after Make but before the first step, and the turn is still measured
    // from it, so the start is taken no earlier than that step. The 13th step has the value 0.24,
    // or 86.4 degrees, which ends at a yaw of 116.4.
    body->GetTransform()->SetRotation(Quat::Euler(0, 30, 0));
    for (int i = 0; i < 13; ++i) Step(o);  // value 0.24 -> a quarter turn minus a little
    EXPECT_EQ(LogCount("этот тип передвижение не умеет начинать движение с стартовой позиции"), 1);
    const float expectedYaw = 30.0f + 0.24f * 360.0f;
    EXPECT_LT(Quat::Angle(body->Rotation(), Quat::Euler(0, expectedYaw, 0)), 0.05f);
}

TEST_F(ObstacleTest, ABodyThatIsNotKinematicIsMadeKinematicWithAWarning) {
    DynamicObstacle* o = Make(MovingBetween({0, 0, 0}, {0, 1, 0}), {0, 0, 0}, false);
    EXPECT_FALSE(body->IsKinematic());
    // Assigning the moving type left the body as it was; the first value is what converts it. The
    // second finds it kinematic already, so the warning count stays at 1.
    o->SetValue(0.3f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(LogCount("Динамическим препядствиям запрещено иметь физику"), 1);
    o->SetValue(0.4f);
    EXPECT_EQ(LogCount("Динамическим препядствиям запрещено иметь физику"), 1);
}

TEST_F(ObstacleTest, SpeedMultiplierScalesTheSpeedOverTimeAndRestoresItWhenDisabled) {
    DynamicObstacle* o = Make(MovingBetween({0, 0, 0}, {1, 0, 0}));
    o->SetSpeed(2);
    auto* mult = o->GetSceneObject()->AddComponent<ObstacleMultiplySpeed>();
    mult->SetCurve(AnimationCurve::Linear(0, 1, 1, 3));
    EXPECT_FLOAT_EQ(mult->StartSpeed(), 2.0f);
    // The curve rises from 1 to 3 over one second, so at 0.5 it gives 2 and the speed is 2 * 2 =
    // 4. The factor applies to the start speed, not to the last result, or it would compound with
    // each step.
    for (int i = 0; i < 26; ++i) mult->EachPhysicsStep();  // the 26th step evaluates at t = 0.5
    EXPECT_NEAR(o->Speed(), 2.0f * 2.0f, 1e-4f);
    mult->SetEnabled(false);
    EXPECT_FLOAT_EQ(o->Speed(), 2.0f);
    mult->SetEnabled(true);
    // This is the 27th step, at 0.52 s: the curve gives 2.04 and the speed is 4.08. Had the time
    // restarted on enabling, it would be 2.
    mult->EachPhysicsStep();  // time goes on from where it was
    EXPECT_NEAR(o->Speed(), 2.0f * (1.0f + 2.0f * 0.52f), 1e-4f);
}

TEST_F(ObstacleTest, AutomaticRunThroughTheEngineStepsMovesTheBody) {
    DynamicObstacle* o = Make(MovingBetween({0, 0, 0}, {0, 0, 4}));
    o->StartMoveFromThisPosition = false;
    Physics::SetAutoSimulation(true);
    // 25 ticks are half a second, which puts the value near 0.5 and z near 2. The bounds are loose
    // because the engine decides how its ticks divide into physics steps.
    for (int i = 0; i < 25; ++i) Engine::Instance().Tick(0.02);
    EXPECT_GT(body->Position().z, 1.0f);
    EXPECT_GT(o->Value(), 0.3f);
}

}  // namespace
