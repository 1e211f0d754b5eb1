// Virtual cameras and the brain, run through real engine frames onto a real output camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraModule.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/FramingFollow.h"
#include "engine/camera/LockHeightExtension.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterRenderTypes();
        RegisterCameraTypes();
        EngineOptions o;
        o.fixedFrameTime = kFrame;
        Engine::Instance().Initialize(o);
        Engine::Instance().Install(CameraSystem::Instance(), SubsystemPhase::Cameras);
        SceneLoader::CreateScene("CameraTest");
        SceneObject* out = SceneObject::Create("Main Camera");
        camera = out->AddComponent<Camera>();
        brain = out->AddComponent<CameraBrain>();
        target = SceneObject::Create("Target")->GetTransform();
    }
    void TearDown() override { Engine::Instance().Shutdown(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Instance().Tick();
    }
    VirtualCamera* MakeVcam(const char* name, int priority) {
        SceneObject* go = SceneObject::Create(name);
        auto* v = go->AddComponent<VirtualCamera>();
        v->SetPriority(priority);
        return v;
    }
    Vector3 Shown() const { return camera->GetTransform()->Position(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    Transform* target = nullptr;
};

// --- Follow, look-at, framing ------------------------------------------------------------------

TEST_F(CameraTest, HardFollowWithOffsetLooksAtItsTarget) {
    target->SetPosition({3, 1, 4});
    VirtualCamera* v = MakeVcam("Follow cam", 10);
    v->SetFollow(target);
    v->SetLookAt(target);
    v->SetFollowOffset({0, 2, -6});
    v->SetFieldOfView(50);
    Frames(1);
    ExpectNear(Shown(), {3, 3, -2});
    ExpectNear(camera->GetTransform()->Forward(), Vec::Normalized(Vector3(0, -2, 6)));
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 50);
    ExpectNear(v->GetTransform()->Position(), {3, 3, -2});  // the raw pose is kept on the virtual camera

    target->SetPosition({-1, 1, 0});
    Frames(1);
    ExpectNear(Shown(), {-1, 3, -6});

    // Same as follow target: a first-person camera riding an aim pivot.
    v->SetAim(VirtualCamera::AimMode::SameAsFollowTarget);
    v->SetFollowOffset({0, 0, 0});
    target->SetRotation(Quat::Euler(10, 30, 0));
    Frames(1);
    ExpectNear(Shown(), target->Position());
    EXPECT_LT(Quat::Angle(camera->GetTransform()->Rotation(), target->Rotation()), 0.01f);
}

TEST_F(CameraTest, FramingFollowPutsTheTargetAtItsScreenPoint) {
    VirtualCamera* v = MakeVcam("Framing cam", 10);
    v->SetAim(VirtualCamera::AimMode::DoNothing);
    v->GetTransform()->SetRotation(Quat::Euler(20, 45, 0));
    v->SetFollow(target);
    auto* body = v->GetSceneObject()->AddComponent<FramingFollow>();
    body->SetDamping({0, 0, 0});
    body->SetCameraDistance(8);
    target->SetPosition({2, 0, 5});
    struct Case {
        Vector2 screen;
        Vector3 offset;
    } cases[] = {{{0.5f, 0.5f}, {0, 0, 0}}, {{0.75f, 0.3f}, {0, 0, 0}}, {{0.2f, 0.8f}, {0, 1.5f, 0}}};
    for (const Case& c : cases) {
        body->SetScreenPosition(c.screen);
        body->SetTrackedObjectOffset(c.offset);
        Frames(1);
        // The output camera's own projection sees the framed point where it was asked to be.
        Vector3 vp = camera->WorldToViewportPoint(target->Position() + c.offset);
        EXPECT_NEAR(vp.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(vp.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(vp.z, 8, 1e-3f);
    }
}

TEST_F(CameraTest, FramingFollowDampsAndAWarpMovesItWithoutSmoothing) {
    VirtualCamera* v = MakeVcam("Framing cam", 10);
    v->SetAim(VirtualCamera::AimMode::DoNothing);
    v->SetFollow(target);
    auto* body = v->GetSceneObject()->AddComponent<FramingFollow>();
    body->SetCameraDistance(5);
    body->SetDamping({1, 1, 1});
    Frames(1);  // going live cuts straight to the target
    ExpectNear(Shown(), {0, 0, -5});

    // A step of 10 m: one frame closes 1 - 0.01^(1/60) of it, one second 99%.
    target->SetPosition({10, 0, 0});
    Frames(1);
    EXPECT_NEAR(Shown().x, 10 * FramingFollow::DampFraction(1, kFrame), 1e-3f);
    Frames(59);
    EXPECT_NEAR(Shown().x, 9.9f, 2e-3f);
    Frames(240);
    ExpectNear(Shown(), {10, 0, -5}, 1e-3f);

    // The target is teleported 30 m and the camera is told: it keeps its framing at once.
    const Vector3 jump{0, 0, 30};
    target->SetPosition(target->Position() + jump);
    v->OnTargetObjectWarped(target, jump);
    Frames(1);
    ExpectNear(Shown(), Vector3(10, 0, -5) + jump, 1e-3f);
    target->SetPosition(target->Position() + jump);
    body->OnTargetObjectWarped(target, jump);  // told through the component itself
    Frames(1);
    ExpectNear(Shown(), Vector3(10, 0, -5) + jump * 2.0f, 1e-3f);

    // Not told: it glides after the target.
    target->SetPosition(target->Position() + jump);
    Frames(1);
    EXPECT_LT(Shown().z, 55 + 30 * 0.1f);
    // A warp of some other object is not this camera's business.
    Frames(600);
    Transform* other = SceneObject::Create("Other")->GetTransform();
    v->OnTargetObjectWarped(other, {100, 0, 0});
    Frames(1);
    ExpectNear(Shown(), target->Position() + Vector3(0, 0, -5), 1e-3f);

    // Damping does not depend on the frame rate.
    float f = FramingFollow::DampFraction(0.7f, 1.0f / 30);
    float twoHalves = 1 - (1 - FramingFollow::DampFraction(0.7f, 1.0f / 60)) *
                              (1 - FramingFollow::DampFraction(0.7f, 1.0f / 60));
    EXPECT_NEAR(f, twoHalves, 1e-5f);
    EXPECT_EQ(FramingFollow::DampFraction(0.7f, 0), 0.0f);
    EXPECT_EQ(FramingFollow::DampFraction(0, kFrame), 1.0f);
}

// --- The brain --------------------------------------------------------------------------------

TEST_F(CameraTest, ManualBrainUpdatesOnlyWhenTold) {
    brain->SetUpdateMethod(CameraBrain::UpdateMethod::ManualUpdate);
    VirtualCamera* v = MakeVcam("Cam", 10);
    v->SetFollow(target);
    v->SetAim(VirtualCamera::AimMode::DoNothing);
    auto* body = v->GetSceneObject()->AddComponent<FramingFollow>();
    body->SetCameraDistance(4);
    body->SetDamping({0.5f, 0.5f, 0.5f});
    camera->GetTransform()->SetPosition({7, 7, 7});

    Frames(3);
    ExpectNear(Shown(), {7, 7, 7});  // the engine's camera phase leaves a manual brain alone
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);

    brain->ManualUpdate();
    ExpectNear(Shown(), {0, 0, -4});
    EXPECT_EQ(brain->ActiveVirtualCamera(), v);
    EXPECT_TRUE(v->IsLive());

    target->SetPosition({4, 0, 0});
    Frames(1);
    brain->ManualUpdate();
    const Vector3 once = Shown();
    EXPECT_GT(once.x, 0);
    EXPECT_LT(once.x, 4);
    brain->ManualUpdate();  // a second call in the same frame moves no time on
    ExpectNear(Shown(), once);

    // Switched to the engine's phase, it follows every frame by itself.
    brain->SetUpdateMethod(CameraBrain::UpdateMethod::EachLateFrame);
    Frames(120);
    ExpectNear(Shown(), {4, 0, -4}, 1e-3f);
}

TEST_F(CameraTest, HighestPriorityEnabledCameraIsLiveAndSwitchesCut) {
    VirtualCamera* a = MakeVcam("A", 10);
    VirtualCamera* b = MakeVcam("B", 5);
    a->GetTransform()->SetPosition({1, 0, 0});
    b->GetTransform()->SetPosition({2, 0, 0});
    // B follows with heavy damping; on going live it must still cut to where it belongs.
    b->SetFollow(target);
    b->SetAim(VirtualCamera::AimMode::DoNothing);
    auto* body = b->GetSceneObject()->AddComponent<FramingFollow>();
    body->SetCameraDistance(3);
    body->SetDamping({5, 5, 5});
    target->SetPosition({0, 10, 0});

    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> switches;
    struct Recorder {
        std::vector<std::pair<VirtualCamera*, VirtualCamera*>>* log;
        void On(VirtualCamera* in, VirtualCamera* out) { log->emplace_back(in, out); }
    } rec{&switches};
    brain->CameraActivated.Add(&rec, &Recorder::On);

    Frames(2);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    ExpectNear(Shown(), {1, 0, 0});

    b->SetPriority(20);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    ExpectNear(Shown(), {0, 10, -3});
    EXPECT_FALSE(brain->IsBlending());

    b->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    b->SetEnabled(true);
    a->SetPriority(20);
    target->SetPosition({0, -20, 50});  // moved while B was off air: B's old frame is stale
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);  // equal priority: the one enabled last
    ExpectNear(Shown(), {0, -20, 47});
    a->Prioritize();
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    a->GetSceneObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    Object::Destroy(b->GetSceneObject());
    Frames(2);  // the live camera is gone: nothing to show, the camera keeps its pose
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);

    using P = std::pair<VirtualCamera*, VirtualCamera*>;
    ASSERT_EQ(switches.size(), 7u);
    EXPECT_EQ(switches[0], P(a, nullptr));
    EXPECT_EQ(switches[1], P(b, a));
    EXPECT_EQ(switches[2], P(a, b));
    EXPECT_EQ(switches[3], P(b, a));
    EXPECT_EQ(switches[4], P(a, b));
    EXPECT_EQ(switches[5], P(b, a));
    EXPECT_EQ(switches[6].first, nullptr);
}

TEST_F(CameraTest, ShortBlendEasesFromTheLastShownPose) {
    brain->SetBlendTime(0.5f);
    VirtualCamera* a = MakeVcam("A", 10);
    VirtualCamera* b = MakeVcam("B", 5);
    a->GetTransform()->SetPosition({0, 0, 0});
    b->GetTransform()->SetPosition({12, 0, 0});
    a->SetFieldOfView(40);
    b->SetFieldOfView(80);
    Frames(1);
    ExpectNear(Shown(), {0, 0, 0});  // the first camera cuts in
    b->SetPriority(20);
    Frames(15);  // half way: the ease in and out is at its middle
    EXPECT_TRUE(brain->IsBlending());
    ExpectNear(Shown(), {6, 0, 0}, 1e-3f);
    EXPECT_NEAR(camera->FieldOfView(), 60, 1e-3f);
    Frames(15);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(Shown(), {12, 0, 0});
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 80);
}

// --- Extensions and noise ---------------------------------------------------------------------

TEST_F(CameraTest, LockHeightPinsTheCameraBeforeItAims) {
    VirtualCamera* v = MakeVcam("Cam", 10);
    v->SetFollow(target);
    v->SetLookAt(target);
    v->SetFollowOffset({0, 1, -4});
    auto* lock = v->GetSceneObject()->AddComponent<LockHeightExtension>();
    lock->SetHeight(6);
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(3, 2.5f, 1), Vector3(-2, -1, 8)}) {
        target->SetPosition(p);
        Frames(1);
        ExpectNear(Shown(), {p.x, 6, p.z - 4});
        // The aim stage sees the pinned position: the camera looks down at the target from there.
        ExpectNear(camera->GetTransform()->Forward(), Vec::Normalized(p - Vector3(p.x, 6, p.z - 4)));
    }
    lock->SetEnabled(false);
    Frames(1);
    ExpectNear(Shown(), {-2, 0, 4});
}

TEST_F(CameraTest, NoiseShakesOnTopOfTheCameraAndScalesWithItsGains) {
    VirtualCamera* v = MakeVcam("Cam", 10);
    v->GetTransform()->SetPosition({1, 2, 3});
    v->SetAim(VirtualCamera::AimMode::DoNothing);
    auto* noise = v->GetSceneObject()->AddComponent<CameraNoise>();
    noise->SetAmplitudeGain(0);
    Frames(5);
    ExpectNear(Shown(), {1, 2, 3}, 0);  // silent noise leaves the camera exactly still
    EXPECT_EQ(camera->GetTransform()->Rotation(), Quat::Identity());

    noise->SetAmplitudeGain(1);
    Frames(10);
    const Vector3 shake1 = Shown() - Vector3(1, 2, 3);
    EXPECT_GT(Vec::Magnitude(shake1), 1e-4f);
    EXPECT_GT(Quat::Angle(camera->GetTransform()->Rotation(), Quat::Identity()), 1e-3f);
    ExpectNear(v->GetTransform()->Position(), {1, 2, 3}, 0);  // the shake never feeds back into the raw pose

    // Twice the amplitude gain at the same noise time: twice the offset.
    const double t = noise->NoiseTime();
    noise->SetAmplitudeGain(2);
    noise->SetNoiseTime(t - kFrame);
    Frames(1);
    ExpectNear(Shown() - Vector3(1, 2, 3), shake1 * 2.0f, 1e-5f);

    // The frequency gain speeds the noise clock up.
    noise->SetFrequencyGain(3);
    const double before = noise->NoiseTime();
    Frames(1);
    EXPECT_NEAR(noise->NoiseTime() - before, 3 * kFrame, 1e-6);
}

TEST_F(CameraTest, ARigDescribedInASceneFileWorks) {
    const Json scene = Json::parse(R"({
      "objects": [
        {"name": "Player", "transformId": 1, "position": [0, 1, 0]},
        {"name": "Vcam", "components": [
          {"$type": "VirtualCamera", "_priority": 30, "_follow": {"$ref": 1}, "_aim": "SameAsFollowTarget"},
          {"$type": "FramingFollow", "_cameraDistance": 2, "_damping": [0, 0, 0]},
          {"$type": "LockHeightExtension", "_height": 4},
          {"$type": "CameraNoise", "_amplitudeGain": 0}
        ]}
      ]})");
    std::string error;
    ASSERT_TRUE(SceneLoader::BuildSceneFromJson(SceneLoader::ActiveScene(), scene, "Scenes/Rig.json", &error))
        << error;
    Frames(1);
    ASSERT_NE(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(brain->ActiveVirtualCamera()->GetSceneObject()->Name(), "Vcam");
    ExpectNear(Shown(), {0, 4, -2});

    const Json bad = Json::parse(R"({"objects": [{"name": "V", "components": [
        {"$type": "VirtualCamera", "_aim": "Sideways"}]}]})");
    EXPECT_FALSE(SceneLoader::BuildSceneFromJson(SceneLoader::ActiveScene(), bad, "Scenes/Bad.json", &error));
    EXPECT_NE(error.find("Scenes/Bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("_aim"), std::string::npos) << error;
}

}  // namespace
