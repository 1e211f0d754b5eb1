// Routes and their smoothing, and a follower walking them in physics steps.
#include "game/movement/PathFollowing.h"
#include "game/movement/PathProviders.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

// Checks smoothing on bare point lists, then the route providers that hand out points by index,
// then a follower that walks such a route while frames run. The fixture builds a route from a list
// of offsets and a walker from the components it needs to move. A route starts with ChangeProvider
// and its end is reported through PathCompleted, so the tests subscribe their counter before they
// set the route.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(CurveUtilityTest, ThreePointsGiveTheEndsAndTheBezierMidpoint) {
    const std::vector<Vector3> pts{{0, 0, 0}, {2, 4, 0}, {4, 0, 2}};
    const std::vector<Vector3> curve = CurveUtility::MakeSmoothCurve(pts, 1);
    ASSERT_EQ(curve.size(), 3u);
    ExpectNear(curve[0], pts[0]);
    // The weights are those of a quadratic Bezier curve at t = 0.5: 0.25, 0.5 and 0.25. The result
    // is (2, 2, 0.5), so the curve passes below the middle point at height 4.
    ExpectNear(curve[1], 0.25f * pts[0] + 0.5f * pts[1] + 0.25f * pts[2]);
    ExpectNear(curve[2], pts[2]);
    struct Case {
        float smoothness;
        size_t count;
    };
    // The counts show the smoothness rounded half to even, held to at least 1, and multiplied by
    // the three points: 2.5 becomes 2 and gives 6, 3.5 becomes 4 and gives 12, 1.5 becomes 2 and
    // gives 6, and 0.2 is raised to 1 and gives 3.
    for (Case c : {Case{2.5f, 6}, Case{0.2f, 3}, Case{3.5f, 12}, Case{1.5f, 6}})
        EXPECT_EQ(CurveUtility::MakeSmoothCurve(pts, c.smoothness).size(), c.count) << c.smoothness;
    // Too few points for a curve are no error: one point gives one point, and an empty list gives
    // an empty list.
    EXPECT_EQ(CurveUtility::MakeSmoothCurve({{1, 2, 3}}, 1).size(), 1u);
    EXPECT_TRUE(CurveUtility::MakeSmoothCurve({}, 1).empty());
}

class PathTest : public GameplayFixture {
  protected:
    PositionsProvider* Positions(std::vector<Vector3> pts) {
        auto* p = SceneObject::Create("Route")->AddComponent<PositionsProvider>();
        p->_targetPositions = std::move(pts);
        return p;
    }
    MoveToPath* Walker(Vector3 at, float speed = 4) {
        auto* go = SceneObject::Create("Walker");
        go->GetTransform()->SetPosition(at);
        // The handle is created first because the mover is given it, and the follower is added
        // last, when the mover and the navigation are already on the object.
        auto* handle = go->AddComponent<TransformHandle>();
        auto* mover = go->AddComponent<ManualMovementController>();
        mover->_handle = handle;
        mover->_parameters.MovementSpeed = speed;
        go->AddComponent<ManualNavigationController>();
        return go->AddComponent<MoveToPath>();
    }
};

TEST_F(PathTest, PositionsAreOffsetsFromTheFirstPoint) {
    PositionsProvider* p = Positions({{1, 0, 0}, {2, 0, 0}});
    ExpectNear(p->StartPosition(), {1, 0, 0});
    // The first entry serves as the origin and is also added to itself: index 0 lies at 1 + 1 = 2
    // and index 1 at 1 + 2 = 3, while the start stays at 1.
    ExpectNear(*p->GetTargetPosition(0), {2, 0, 0});
    ExpectNear(*p->GetTargetPosition(1), {3, 0, 0});
    // An index equal to the count is past the end: it has no position and counts as completed.
    EXPECT_FALSE(p->GetTargetPosition(2).has_value());
    EXPECT_TRUE(p->IsCompleted(2));
    // The expected index fits the entries as stored, where (2, 0, 0) is entry 1 and 0.1 away.
    // Among the shifted positions, x = 2 belongs to index 0.
    EXPECT_EQ(p->GetNearestPoint({1.9f, 0, 0}), 1);
}

TEST_F(PathTest, ARouterUsesStoredPointsAndSubdividesOtherwise) {
    PositionsProvider* inner = Positions({{0, 0, 0}, {1, 0, 0}});
    auto* router = SceneObject::Create("Router")->AddComponent<SmoothPathRouter>();
    // Both fields are set after the component exists and no frame runs, so the points checked
    // below have to be built on demand from these values.
    router->_provider = inner;
    router->_segmentDistance = 0.25f;
    EXPECT_FALSE(router->IsCompleted(0));
    // 1 m in pieces of 0.25 m: 4 points plus the end, then smoothed (a straight line stays straight).
    ASSERT_EQ(router->SmoothedPoints().size(), 5u);
    // The points lie at 0, 0.25, 0.5, 0.75 and 1 along x, so index 2 is the middle.
    ExpectNear(router->SmoothedPoints()[2], {0.5f, 0, 0});

    auto* stored = SceneObject::Create("Stored")->AddComponent<SmoothPathRouter>();
    stored->_provider = inner;
    stored->_parsedPoints = {{5, 0, 5}, {6, 0, 6}};
    EXPECT_TRUE(stored->IsSmoothed());
    ExpectNear(*stored->GetTargetPosition(1), {6, 0, 6});
    EXPECT_TRUE(stored->IsCompleted(2));
    // Stored points replace the walked positions, but the start is still asked of the inner route:
    // (0, 0, 0) and not (5, 0, 5).
    ExpectNear(stored->StartPosition(), {0, 0, 0});
}

TEST_F(PathTest, ARouteWithoutPointsIsNamedAndCountsAsDone) {
    PositionsProvider* empty = Positions({});
    auto* router = SceneObject::Create("Broken")->AddComponent<SmoothPathRouter>();
    // The two failures are told apart by their text: first no inner route at all, then an inner
    // route with an empty list.
    EXPECT_NE(router->Problem().find("no inner route"), std::string::npos);
    router->_provider = empty;
    EXPECT_NE(router->Problem().find("no points"), std::string::npos);
    EXPECT_TRUE(router->IsCompleted(0)) << "nothing to walk, nobody waits for it";
    EXPECT_FALSE(router->GetTargetPosition(0).has_value());
    MoveToPath* walker = Walker({0, 0, 0});
    int completed = 0;
    walker->PathCompleted().Add(Event<>::Handler::FromCallable([&] { ++completed; }));
    walker->ChangeProvider(router, 0);
    Seconds(0.5f);
    // No completion is raised for such a route, so code that waits for PathCompleted would wait in
    // vain and has to ask IsCompleted first.
    EXPECT_EQ(completed, 0) << "a route that is done before it starts does not run";
}

TEST_F(PathTest, AFollowerWalksTheRouteOnceAndSinksToTheGroundWithTopDown) {
    PositionsProvider* route = Positions({{0, 0, 0}, {0, 0, 3}, {2, 0, 3}});
    MoveToPath* walker = Walker({0, 1, 0}, 4);
    int completed = 0;
    walker->PathCompleted().Add(Event<>::Handler::FromCallable([&] { ++completed; }));
    walker->ChangeProvider(route, 0);
    Seconds(0.3f);
    EXPECT_LT(walker->GetTransform()->Position().y, 1.0f) << "TopDown moves toward height 0";
    // The route is 3 + 2 = 5 m long and takes about 1.25 s at 4 m/s, so the walk is over well
    // within this time.
    Seconds(3);
    EXPECT_EQ(completed, 1);
    // The tolerance leaves room for a follower that stops a little short of the last point.
    ExpectNear(walker->GetTransform()->Position(), {2, 0, 3}, 0.21f);
    EXPECT_FALSE(walker->Enabled()) << "completion switches the follower off";
    walker->ChangeProvider(route, 0);  // the same provider: nothing happens
    Seconds(1);
    EXPECT_EQ(completed, 1);
    // With the route finished there is no next target, and asking for one is treated as a caller's
    // error instead of giving an empty answer.
    EXPECT_THROW(walker->GetNextTargets(), std::logic_error);
}

TEST_F(PathTest, ALoopingFollowerJumpsBackToTheStart) {
    PositionsProvider* route = Positions({{0, 0, 0}, {0, 0, 1}});
    MoveToPath* walker = Walker({0, 0, 0}, 4);
    walker->_loop = true;
    int completed = 0;
    walker->PathCompleted().Add(Event<>::Handler::FromCallable([&] { ++completed; }));
    walker->ChangeProvider(route, 0);
    bool jumped = false;
    float last = 0;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const float z = walker->GetTransform()->Position().z;
        // A walking step covers about 4/60 = 0.07 m, so a drop of more than 0.3 m within one frame
        // is the jump to the start and not a walk back.
        jumped |= z < last - 0.3f;
        last = z;
    }
    EXPECT_TRUE(jumped);
    // A looping route has no end, so two seconds of laps must raise no completion.
    EXPECT_EQ(completed, 0);
}

}  // namespace
