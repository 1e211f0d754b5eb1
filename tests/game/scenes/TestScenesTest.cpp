// The test scenes of the components no game code drives, run as a player would (keys, pointer):
// the camera rig, the input readers and the joystick with the pointer providers, each running its
// steady frames without a heap allocation; and the toolkit catalogue, each piece checked at work.
#include "engine/alloc/AllocationCounter.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiRect.h"
#include "game/gameplay/camera/CameraManager.h"
#include "game/gameplay/camera/FollowTarget.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/gameplay/input/InputProviders.h"
#include "game/gameplay/input/InputReaders.h"
#include "game/toolkit/actions/SetActiveAction.h"
#include "game/toolkit/obstacles/DynamicObstacle.h"
#include "game/toolkit/states/StateMachine.h"
#include "game/toolkit/trajectory/TrajectoryDisplay.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

class TestScenes : public GameplayFixture {
  protected:
    void Load(const char* scene) {
        ASSERT_TRUE(SceneLoader::LoadScene(scene)) << scene;
        Frames(3);
        ASSERT_TRUE(GameStateHandler::Instance() && GameStateHandler::Instance()->IsStarted()) << scene;
    }
    void Key(KeyCode k) {
        InputInjector::KeyDown(k);
        Frames(1);
        InputInjector::KeyUp(k);
        Frames(1);
    }
    // Heap allocations made by n frames.
    long AllocationsOver(int n) {
        const long before = allocations::Count();
        if (std::getenv("SS_TRACE_ALLOCATIONS")) allocations::Trace(true);
        Frames(n);
        allocations::Trace(false);
        return allocations::Count() - before;
    }
    // What these components add to the allocations of n frames: the frames run once with them and
    // once without (the interface of the scene allocates on its own and is not theirs to answer for).
    long AllocationsOfOver(std::initializer_list<Behaviour*> parts, int n) {
        const long with = AllocationsOver(n);
        for (Behaviour* b : parts) b->SetEnabled(false);
        const long without = AllocationsOver(n);
        for (Behaviour* b : parts) b->SetEnabled(true);
        return with - without;
    }
    static float Yaw(Vector3 v) { return std::atan2(v.x, v.z) * Mathf::Rad2Deg; }
};

TEST_F(TestScenes, CameraRigFollowsItsTargetSwitchesStatesWithKeysAndBlendsAlongTheSmoothstep) {
    Load("CameraRig");
    CameraManager* m = CameraManager::Instance();
    ASSERT_TRUE(m && m->StateSwitcher() && m->Holder() && m->Holder()->Main());
    CameraStateSwitcher* s = m->StateSwitcher();
    Camera* cam = m->Holder()->Main();
    ASSERT_EQ(s->_states.size(), 3u);
    EXPECT_EQ(s->StateIndex(), 0);

    // Settled in the first state: it keeps near the moving target plus the offset and looks at it.
    Seconds(3);
    const CameraState* close = s->_states[0].Get();
    EXPECT_FLOAT_EQ(s->SmoothSpeed, close->smoothSpeed);
    const Vector3 goal = m->GetTargetPosition() + close->offset;
    EXPECT_LT(glm::distance(cam->GetTransform()->Position(), goal), 1.0f);
    const Vector3 toTarget = m->GetTargetPosition() - cam->GetTransform()->Position();
    EXPECT_NEAR(Mathf::DeltaAngle(Yaw(cam->GetTransform()->Forward()), Yaw(toTarget)), 0.0f, 8.0f);

    // E: the next state, blended in over its transition time along a² (3 − 2a).
    Key(KeyCode::E);
    ASSERT_EQ(s->StateIndex(), 1);
    const CameraState* wide = s->_states[1].Get();
    const double started = Now() - 1.0 / 60;  // the key's frame
    while (Now() - started < 0.5 - 1e-6) Frames(1);
    const float a = static_cast<float>((Now() - started) / wide->transitionTime);
    const float k = a * a * (3 - 2 * a);
    // Within a frame of the curve (its slope is 1.5 per second of transition at the middle).
    EXPECT_NEAR(s->SmoothedOffset.y, close->offset.y + (wide->offset.y - close->offset.y) * k, 0.09f);
    Seconds(0.6f);
    EXPECT_EQ(s->SmoothedOffset, wide->offset);
    EXPECT_FLOAT_EQ(s->SmoothSpeed, wide->smoothSpeed);
    EXPECT_NEAR(cam->FieldOfView(), wide->fov, 1e-3f);

    // Wrapping both ways: next from the last is the first, previous from the first the last.
    Key(KeyCode::E);
    EXPECT_EQ(s->StateIndex(), 2);
    Key(KeyCode::E);
    EXPECT_EQ(s->StateIndex(), 0);
    Key(KeyCode::Q);
    EXPECT_EQ(s->StateIndex(), 2);

    // The follower glides after the target on x and z and turns its first child toward it.
    FollowTarget* f = FindFirst<FollowTarget>();
    ASSERT_TRUE(f && f->target);
    Seconds(1);
    const Vector3 fp = f->GetTransform()->Position();
    EXPECT_LT(glm::distance(Vector3(fp.x, 0, fp.z), Vector3(f->Goal().x, 0, f->Goal().z)), 1.0f);
    const Vector3 look = f->target->Position() - f->GetTransform()->GetChild(0)->Position();
    EXPECT_NEAR(Mathf::DeltaAngle(Yaw(f->GetTransform()->GetChild(0)->Forward()), Yaw(look)), 0.0f, 10.0f);

    // Paused: the rig holds still.
    EventManager::Invoke(MainEnumEvent::Pause);
    ASSERT_TRUE(GameStateHandler::Instance()->IsPaused());
    const Vector3 held = cam->GetTransform()->Position();
    Frames(30);
    EXPECT_EQ(cam->GetTransform()->Position(), held);
    EventManager::Invoke(MainEnumEvent::Pause);

    // Mover, rotator and follower restart their one move each frame: nothing is allocated.
    Frames(30);
    EXPECT_EQ(AllocationsOver(120), 0);
}

TEST_F(TestScenes, TheManagerTargetsABodyOnlyInBodyModeAndSettingOneKindClearsTheOther) {
    auto* m = SceneObject::Create("Rig")->AddComponent<CameraManager>();
    ASSERT_EQ(CameraManager::Instance(), m);
    EXPECT_EQ(m->GetTargetPosition(), Vector3(0));
    auto* withBody = SceneObject::Create("Crate");
    withBody->GetTransform()->SetPosition({1, 2, 3});
    auto* body = withBody->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    auto* plain = SceneObject::Create("Marker")->GetTransform();
    plain->SetPosition({4, 5, 6});
    struct Case {
        CameraMode mode;
        bool byBody;  // SetTarget with the body (else with the transform)
        bool targetsBody;
    };
    const Case cases[] = {
        {CameraMode::Transform, false, false},
        {CameraMode::Transform, true, false},
        {CameraMode::Rigidbody, false, true},
        {CameraMode::Rigidbody, true, true},
    };
    for (const Case& c : cases) {
        m->_mode = c.mode;
        m->SetTarget(plain);
        if (c.byBody)
            m->SetTarget(body);
        else
            m->SetTarget(withBody->GetTransform());
        EXPECT_EQ(static_cast<bool>(m->_targetRigidbody), c.targetsBody)
            << static_cast<int>(c.mode) << c.byBody;
        EXPECT_NE(static_cast<bool>(m->_targetTransform), c.targetsBody);
        EXPECT_EQ(m->GetTargetPosition(), Vector3(1, 2, 3));
    }
    m->_mode = CameraMode::Rigidbody;
    m->SetTarget(plain);  // no body: the transform it is
    EXPECT_EQ(m->GetTargetPosition(), Vector3(4, 5, 6));
    EXPECT_FALSE(m->_targetRigidbody);
}

TEST_F(TestScenes, TheAnimatorFreezesTheStatesUntilItsEndAndTheMoverCallsBackOnce) {
    Load("CameraRig");
    CameraManager* m = CameraManager::Instance();
    ASSERT_TRUE(m && m->Animator() && m->Mover());
    auto* anim = m->GetSceneObject()->AddComponent<Animator>();
    m->Animator()->_animator = anim;
    int ended = 0;
    m->Animator()->Play(
        "Intro", [&ended] { ++ended; }, true);
    EXPECT_TRUE(m->StateSwitcher()->IsFrozen());
    Frames(2);  // the last move and turn run out
    const Vector3 held = m->GetTransform()->Position();
    Frames(20);
    EXPECT_EQ(m->GetTransform()->Position(), held) << "a frozen switcher moves nothing";
    m->Animator()->EndAnimation();
    m->Animator()->EndAnimation();  // a second end event has nothing left to call
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(m->StateSwitcher()->IsFrozen());
    EXPECT_FALSE(anim->Enabled());

    // A move on its own: per-axis factors, the speed as the share of the way, one callback at the end.
    m->StateSwitcher()->Freeze();
    CameraMover* mover = m->Mover();
    mover->_availableDirections = {1, 0, 1};
    const Vector3 p = mover->GetTransform()->Position();
    int done = 0;
    mover->MoveTowards({p.x + 4, 50, p.z}, 0.5f, 0.1f, [&done] { ++done; });
    Seconds(0.5f);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(mover->GetTransform()->Position().x, p.x + 2, 1e-4f);
    EXPECT_NEAR(mover->GetTransform()->Position().y, p.y * 0.5f, 1e-4f) << "y is not an available direction";
    EXPECT_EQ(mover->GetTargetPosition({3, 4, 5}), Vector3(3, 0, 5));
}

TEST_F(TestScenes, InputReadersPauseOncePerHoldNeverOnAFirstPressAndTurnOnSwipes) {
    Load("InputReaders");
    SwipeInputReader* swipe = FindFirst<SwipeInputReader>();
    KeyInputReader* keys = FindFirst<KeyInputReader>();
    ASSERT_TRUE(swipe && keys);
    GameStateHandler* h = GameStateHandler::Instance();
    InputConfig* cfg = InputConfig::Instance();
    ASSERT_TRUE(cfg);
    const ControlType type = cfg->Type;
    cfg->Type = ControlType::LeftRigthSwipe;

    // The first press right after the load is not the second half of a double tap; holding the
    // pointer still pauses once, not once per frame.
    const Vector2 p{270, 400};
    InputInjector::PointerDown(p);
    Frames(20);
    EXPECT_TRUE(h->IsPaused()) << "a still hold pauses";
    InputInjector::PointerUp(p);
    Frames(1);
    EXPECT_TRUE(h->IsPaused()) << "and only once";
    EXPECT_EQ(swipe->StopRotateCommand.Count, 1);

    // A sideways swipe past the threshold turns; leftwards turns right.
    struct Case {
        float dx;
        int left, right;
    };
    const Case cases[] = {{40, 1, 0}, {-40, 0, 1}, {8, 0, 0}};
    for (const Case& c : cases) {
        const int l0 = swipe->RotateLeftCommand.Count, r0 = swipe->RotateRightCommand.Count;
        Frames(20);  // past the double-tap time
        InputInjector::PointerDown(p);
        Frames(1);
        InputInjector::PointerMove(p + Vector2(c.dx, 2));
        Frames(1);
        InputInjector::PointerUp(p + Vector2(c.dx, 2));
        Frames(1);
        EXPECT_EQ(swipe->RotateLeftCommand.Count - l0, c.left) << c.dx;
        EXPECT_EQ(swipe->RotateRightCommand.Count - r0, c.right) << c.dx;
    }

    // Keys: Space pauses, the arrows turn, Return and Down have no command.
    const bool paused = h->IsPaused();
    Key(KeyCode::Space);
    EXPECT_NE(h->IsPaused(), paused);
    Key(KeyCode::LeftArrow);
    Key(KeyCode::RightArrow);
    Key(KeyCode::Return);
    Key(KeyCode::DownArrow);
    EXPECT_EQ(keys->RotateLeftCommand.Count, 1);
    EXPECT_EQ(keys->RotateRightCommand.Count, 1);
    EXPECT_EQ(keys->KeyCount(), 5u);
    EXPECT_EQ(h->IsPaused(), !paused);

    // Held still and moved a little: the readers allocate nothing per frame.
    InputInjector::PointerDown(p);
    Frames(30);
    EXPECT_EQ(AllocationsOfOver({swipe, keys}, 120), 0);
    InputInjector::PointerUp(p);
    Frames(1);
    cfg->Type = type;
}

TEST_F(TestScenes, TwoPressesInsideTheDoubleTapTimePauseOnceAndFarApartNever) {
    Load("InputReaders");
    // The plain touch reader alone (the swipe reader also pauses on a still press).
    FindFirst<SwipeInputReader>()->SetEnabled(false);
    auto* touch = SceneObject::Create("Touch")->AddComponent<TouchInputReader>();
    GameStateHandler* h = GameStateHandler::Instance();
    struct Case {
        double gap;
        bool pauses;
    };
    const Case cases[] = {{0.15, true}, {0.3, false}};
    double t = 100;
    for (const Case& c : cases) {
        const bool before = h->IsPaused();
        touch->Step(true, true, false, {10, 10}, t);
        touch->Step(true, true, false, {10, 10}, t + c.gap);
        EXPECT_EQ(h->IsPaused() != before, c.pauses) << c.gap;
        t += 10;
    }
}

TEST_F(TestScenes, JoystickGivesAUnitDirectionOrZeroAndTheProvidersFollowThePointer) {
    Load("Joystick");
    auto* stick = FindFirst<JoystickInputProvider>();
    auto* tap = FindFirst<TapInputProvider>();
    auto* hold = FindFirst<HoldInputProvider>();
    auto* swipe = FindFirst<SwipeInputProvider>();
    Joystick* joystick = FindFirst<Joystick>();
    ASSERT_TRUE(stick && tap && hold && swipe && joystick);

    // A centred stick is zero, never NaN.
    EXPECT_EQ(JoystickInputProvider::Direction({0, 0}), Vector2(0));
    EXPECT_EQ(JoystickInputProvider::Direction({3, 4}), Vector2(0.6f, 0.8f));

    const Rect r = joystick->GetComponent<UiRect>()->WorldRect();
    const Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    InputInjector::PointerDown(centre);
    Frames(1);
    EXPECT_TRUE(stick->IsPointerDown);
    EXPECT_FALSE(std::isnan(stick->Value.x) || std::isnan(stick->Value.y));
    EXPECT_EQ(stick->Value, Vector2(0));
    InputInjector::PointerMove(centre + Vector2(r.width * 0.4f, 0));
    Frames(2);
    EXPECT_NEAR(glm::length(stick->Value), 1.0f, 1e-4f);
    EXPECT_GT(stick->Value.x, 0.99f);
    // Held past its tap time, the hold provider adds its step every frame.
    Frames(10);
    EXPECT_TRUE(hold->IsHeld());
    const float held = hold->Value;
    Frames(1);
    EXPECT_FLOAT_EQ(hold->Value - held, 1.0f);
    // A big vertical swipe stays within the provider's limit.
    for (int i = 0; i < 5; ++i) {
        InputInjector::PointerMove(centre + Vector2(0, 200.0f * static_cast<float>(i + 1)));
        Frames(1);
        EXPECT_LE(std::fabs(swipe->Value), swipe->_maxValue);
    }
    InputInjector::PointerUp(centre);
    Frames(1);
    EXPECT_EQ(stick->Value, Vector2(0));
    EXPECT_FALSE(stick->IsPointerDown);
    EXPECT_EQ(hold->Value, 0.0f);

    // A tap adds 1 in every frame of its 0.1 s, then drops to 0.
    InputInjector::PointerDown({100, 900});
    InputInjector::PointerUp({100, 900});
    std::vector<float> values;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        values.push_back(tap->Value);
    }
    const std::vector<float> expected = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0};
    EXPECT_EQ(values, expected);

    // The stick held off centre: the providers allocate nothing per frame.
    InputInjector::PointerDown(centre);
    Frames(1);
    InputInjector::PointerMove(centre + Vector2(0, r.height * 0.3f));
    Frames(30);
    EXPECT_GT(stick->Value.y, 0.99f);
    EXPECT_EQ(AllocationsOfOver({stick, tap, hold, swipe}, 120), 0);
    InputInjector::PointerUp(centre);
    Frames(1);
}

}  // namespace

// The designers' catalogue of the gameplay toolkit: every piece does its thing in the scene.
TEST_F(TestScenes, ToolkitCatalogueShowsATriggerActionAnObstacleASwingAPreviewAndAStateMachine) {
    Load("ToolkitCatalogue");
    SceneObject* block = SceneObject::Find("Moving Block");
    SceneObject* area = SceneObject::Find("Trigger Area");
    SetActiveAction* action = area ? area->GetComponent<SetActiveAction>() : nullptr;
    SceneObject* lamp = area ? area->GetTransform()->Find("Lamp")->GetSceneObject() : nullptr;
    SceneObject* bar = SceneObject::Find("Swinging Bar");
    TrajectoryDisplay* preview = SceneObject::Find("Thrower")->GetComponent<TrajectoryDisplay>();
    StateMachineBehaviour* machine =
        SceneObject::Find("State Machine")->GetComponent<StateMachineBehaviour>();
    ASSERT_TRUE(block && action && lamp && bar && preview && machine);

    const Quaternion barStart = bar->GetTransform()->Rotation();
    float minX = 1e9f, maxX = -1e9f, barTurn = 0;
    bool idleSeen = false, aimSeen = false, lampOnBeforeBlockCame = false;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        const float x = block->GetTransform()->Position().x;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        // The area spans x 1.25..2.75 and the block is one wide: the lamp waits for it.
        if (maxX < 0.5f && lamp->ActiveSelf()) lampOnBeforeBlockCame = true;
        barTurn = std::max(barTurn, 1 - std::abs(glm::dot(bar->GetTransform()->Rotation(), barStart)));
        State* st = dynamic_cast<State*>(machine->GetStateMachine().CurrentState());
        ASSERT_TRUE(st);
        // The current state's object is on and the other one off.
        EXPECT_TRUE(st->GetSceneObject()->ActiveSelf());
        const bool idle = st->GetSceneObject()->Name() == "Idle";
        EXPECT_FALSE(SceneObject::Find(idle ? "State Machine/Aim" : "State Machine/Idle")->ActiveSelf());
        (idle ? idleSeen : aimSeen) = true;
    }
    EXPECT_TRUE(idleSeen && aimSeen);
    EXPECT_GT(maxX - minX, 5.0f);
    EXPECT_FALSE(lampOnBeforeBlockCame);
    EXPECT_TRUE(lamp->ActiveSelf());
    EXPECT_GT(barTurn, 0.05f);

    // The aiming state laid the preview's markers out along the thrower's path.
    int shown = 0;
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& m : preview->Markers())
        if (m && m->ActiveSelf()) {
            ++shown;
            lowest = std::min(lowest, m->GetTransform()->Position().y);
            highest = std::max(highest, m->GetTransform()->Position().y);
        }
    EXPECT_GT(shown, 3);
    // Thrown up from a metre above the floor: the path rises above it and comes down to the floor.
    EXPECT_GT(highest, 1.5f);
    EXPECT_LT(lowest, 0.5f);
}
