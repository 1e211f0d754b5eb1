// The player prefab in a scene: aim limits across the 0/360 wrap, the crosshair ray, automatic
// fire in push-out mode and the gates of start, end and travel.
#include "engine/camera/CameraBrain.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerRotationControl.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "game/movement/PathProviders.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

// Checks the aim from the bare angle arithmetic up to the whole player prefab run over frames. The
// fixture sets up the camera, game state, input, player and HUD; the tests then steer with
// injected drags, a target rotation, loaded items or a route. They read back the yaw of the pivot,
// the aim point, the times of the shots and the events raised. A test calls Init before it acts,
// because the aim starts from the facing set there, and raises StartGame when dragging or firing
// is to take effect.
TEST(ClampAngleTest, LimitsHoldAcrossTheWrap) {
    struct Case {
        float current, min, max, expected;
    };
    // The range 270 to 430 is a start of 350 with 80 to each side, so it runs through 0 up to 70.
    // An angle outside goes to the nearer limit: 75 is 5 past 70 but 165 from 270, so it becomes
    // 70. The angle 10 stands for 370 and stays as it is.
    const Case cases[] = {
        {75, 270, 430, 70},    // start 350, 85 right of it: onto start + 80
        {255, 270, 430, 270},  // 95 left of the start: onto start - 80
        {10, 270, 430, 10},    // inside, across 0
        {300, 270, 430, 300},  // inside, before 360
        {100, -80, 80, 80},    // plain limits
        {-100, -80, 80, -80}, {45, 10, 60, 45},
    };
    for (const Case& c : cases) {
        const float got = PlayerRotationControl::ClampAngle(c.current, c.min, c.max);
        // Compared as a difference on the circle, because 70 and 430 are the same direction and
        // either is a right answer.
        EXPECT_NEAR(Mathf::DeltaAngle(got, c.expected), 0.0f, 1e-3f)
            << c.current << " in " << c.min << ".." << c.max;
    }
}

class PlayerRigTest : public GameplayFixture {
  protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        auto* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->SetNearClipPlane(0.05f);
        cam->AddComponent<CameraBrain>()->SetUpdateMethod(CameraBrain::UpdateMethod::ManualUpdate);
        cam->AddComponent<VirtualCameraUpdater>();
        auto* game = SceneObject::Create("Game");
        state = game->AddComponent<GameStateHandler>();
        game->AddComponent<InputHandler>();
        player = Instantiate(Resources::Load<Prefab>("Prefabs/Player/Player")->Root());
        Instantiate(Resources::Load<Prefab>("Prefabs/HUD/HUD")->Root());
        controller = player->GetComponent<PlayerController>();
        ASSERT_NE(controller, nullptr);
        Frames(1);
    }
    void Init(Vector3 at, float yaw) {
        // The facing is set before the controller's Init, which starts the aim from it. With yaw
        // 350 the limits then lie on both sides of 0.
        player->GetTransform()->SetRotation(Quat::Euler(0, yaw, 0));
        controller->Init(at);
        Frames(1);
    }
    // Each move gets a frame of its own because the handler measures movement between frames. A
    // drag from 60 to 500 in 40 steps moves 11 px a frame; one big jump would count as a single
    // movement.
    void Drag(Vector2 from, Vector2 to, int frames) {
        InputInjector::PointerDown(from);
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            // The cast is needed because i / frames in whole numbers stays 0 until the last step.
            InputInjector::PointerMove(from + (to - from) * (static_cast<float>(i) / frames));
            Frames(1);
        }
        InputInjector::PointerUp(to);
        Frames(1);
    }
    // World yaw of the pivot, so a turn of the player itself shows up here as well.
    float Yaw() const { return Quat::ToEuler(controller->RotationControl()->GetTransform()->Rotation()).y; }

    GameStateHandler* state = nullptr;
    SceneObject* player = nullptr;
    PlayerController* controller = nullptr;
};

TEST_F(PlayerRigTest, DraggingTurnsOnlyInAStartedGameAndStaysWithinTheYawLimitsAcrossTheWrap) {
    Init({0, 0, 0}, 350);
    const float start = Yaw();
    EXPECT_NEAR(Mathf::DeltaAngle(start, 350), 0, 0.5f);
    Drag({100, 400}, {500, 400}, 30);
    EXPECT_NEAR(Mathf::DeltaAngle(Yaw(), start), 0, 0.01f) << "before StartGame dragging does nothing";
    EventManager::Invoke(GameStatesEM::StartGame);
    // One stroke is bounded by the screen width, so the limit is reached by repeated strokes. The
    // way back takes twice as many because it crosses the full range from one limit to the other.
    for (int i = 0; i < 6; ++i) Drag({60, 400}, {500, 400}, 40);
    // Gives the easing time to settle, so the limit is measured and not a point on the way to it.
    Seconds(1);
    const float limit = controller->RotationControl()->_clampAngles.x;
    // The signed difference runs from start to the present yaw, positive to the right. With a
    // limit of 80, a start of 350 ends at 430, which reads as 70 and still gives +80.
    EXPECT_NEAR(Mathf::DeltaAngle(start, Yaw()), limit, 0.6f) << "turned right up to the limit, across 0";
    for (int i = 0; i < 12; ++i) Drag({500, 400}, {60, 400}, 40);
    Seconds(1);
    EXPECT_NEAR(Mathf::DeltaAngle(start, Yaw()), -limit, 0.6f);
    EventManager::Invoke(GameStatesEM::EndGame);
    const float ended = Yaw();
    Drag({60, 400}, {500, 400}, 40);
    EXPECT_NEAR(Mathf::DeltaAngle(ended, Yaw()), 0, 0.01f) << "after EndGame dragging does nothing";
}

TEST_F(PlayerRigTest, ARayThatHitsNothingAimsAtTheRaysFullLength) {
    Init({0, 0, 0}, 0);
    controller->RotationControl()->SetTargetRotation(Quat::Euler(-30, 0, 0));  // up, at the empty sky
    EventManager::Invoke(GameStatesEM::StartGame);
    Seconds(1);
    Camera* cam = VirtualCameraUpdater::Instance()->Camera();
    ASSERT_NE(cam, nullptr);
    const Vector3 aim = controller->ComputeAimPoint();
    const Ray ray = cam->ScreenPointToRay(CrossHairHandler::Instance()->GetPosition());
    // A miss gives the ray's origin plus its direction times the search length, so the distance
    // from the origin equals that length.
    EXPECT_NEAR(Vec::Distance(aim, ray.origin), controller->_searchingItemsSphereSize, 1e-3f);
    // The distance alone would accept a point in the wrong direction. A dot product of 1 between
    // the two unit vectors shows that the point lies on the ray.
    EXPECT_NEAR(glm::dot(Vec::Normalized(aim - ray.origin), ray.direction), 1.0f, 1e-5f);
    // With the ground in the way the ray stops on it.
    auto* ground = SceneObject::Create("Ground");
    ground->SetLayer(3);
    // The box is 1 m thick, so a centre at -0.5 puts its top at height 0, which is the aim height
    // expected below.
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({80, 1, 80});
    // A positive pitch looks down, as the -30 above looked up, so this ray meets the ground.
    controller->RotationControl()->SetTargetRotation(Quat::Euler(30, 0, 0));
    Seconds(1);
    EXPECT_NEAR(controller->AimPoint().y, 0.0f, 1e-3f);
}

TEST_F(PlayerRigTest, HoldingPushOutFiresThreeItemsApartByTheCooldownThenReportsOnce) {
    Init({0, 0, 0}, 0);
    SuctionWeapon* w = controller->Weapon();
    auto* prefab = Resources::Load<Prefab>("Prefabs/Props/Ball");
    for (int i = 0; i < 3; ++i) {
        auto* p = Instantiate(prefab->Root(), {static_cast<float>(i), 0.3f, 4}, Quat::Identity())
                      ->GetComponent<SuctionProps>();
        p->Init(nullptr);
        w->TrySuckItem(p);
    }
    // Lets the items reach the gun while the game has not started, so none is fired before all
    // three are counted.
    Seconds(0.6f);
    ASSERT_EQ(w->AmmoCount(), 3);
    std::vector<double> shots;
    // Subscribed after loading, because taking items in changes the fill too. The recorded times
    // are then those of the shots.
    w->FillChanged.Add(Event<int>::Handler::FromCallable([&](int) { shots.push_back(Now()); }));
    int ends = 0;
    EventDisposal disp;
    disp.Add(EventManager::Add(LevelEnum::EndPlayerItems,
                               EventManager::VoidHandler::FromCallable([&] { ++ends; })));
    EventManager::Invoke(GameStatesEM::StartGame);  // push-out mode: the gun fires by itself
    // Three shots need 2 x 0.75 = 1.5 s. The time left over would reveal a fourth shot or a
    // repeated end event.
    Seconds(3);
    ASSERT_EQ(shots.size(), 3u);
    // Firing is decided frame by frame, so a gap may miss 0.75 s by a frame; the tolerance is one
    // and a half.
    EXPECT_NEAR(shots[1] - shots[0], 0.75, 1.5 / 60.0);
    EXPECT_NEAR(shots[2] - shots[1], 0.75, 1.5 / 60.0);
    EXPECT_EQ(ends, 1);
}

TEST_F(PlayerRigTest, WhileTravellingThePivotHoldsAndNothingIsFired) {
    Init({0, 0, 0}, 0);
    auto* route = SceneObject::Create("Route")->AddComponent<PositionsProvider>();
    route->_targetPositions = {{0, 0, 0}, {0, 0, 6}};
    // The game is started on purpose, so that it is the trip and not the start gate that holds the
    // aim and the fire.
    EventManager::Invoke(GameStatesEM::StartGame);
    int arrived = 0;
    EventDisposal disp;
    disp.Add(EventManager::Add(PlayerEnum::ReachDestination,
                               EventManager::VoidHandler::FromCallable([&] { ++arrived; })));
    EventManager::Invoke(LevelEnum::SetNextStage);
    controller->MoveBy(route);
    // Asked before any frame has run: MoveBy itself must close the gate, or a shot could slip out
    // in the first frame of the trip.
    EXPECT_FALSE(controller->CanAttack());
    const float yaw = Yaw();
    Drag({60, 400}, {500, 400}, 20);
    EXPECT_NEAR(Mathf::DeltaAngle(yaw, Yaw()), 0, 0.01f);
    Seconds(3);
    EXPECT_EQ(arrived, 1);
    // Arrival opens the gate again without another call from outside.
    EXPECT_TRUE(controller->CanAttack());
    EXPECT_NEAR(player->GetTransform()->Position().z, 6, 0.21f);
    EXPECT_EQ(controller->Weapon()->GetComponentInChildren<DisplayIndicator>()->Shown(), 2)
        << "the display shows the next-stage sign from the trip until the mode changes";
}

}  // namespace
