// The camera helpers in the shipped GameplayArena: the shake follows its curve of real seconds and
// leaves the camera exactly at rest, never moves the aim, is raised by a hit on the player and can
// be switched off in the settings; the target setter, the position resetter and the height lock.
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/FramingFollow.h"
#include "engine/camera/VirtualCamera.h"
#include "game/combat/Damageable.h"
#include "game/gameplay/camera/CameraShakeTriggers.h"
#include "game/gameplay/camera/VirtualCameraHelpers.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/persistence/SaveSystem.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

// Starts camera shakes through the event bus or a hit on the player and compares the camera as
// shown with the raw pose computed before any shake. Tests in the arena call LoadArena first,
// since it fills the shake and brain pointers that AtRest and the checks use. The noise gain shows
// the strength of the shake at once, while the camera's pose is judged after a frame has run. The
// last tests do without the arena and attach the helper components to a virtual camera of their
// own.
class CameraShakeTest : public GameplayFixture {
  protected:
    // The frames after the load give the scene time to start up before its shake and camera brain
    // are looked up.
    void LoadArena() {
        ASSERT_TRUE(SceneLoader::LoadScene("GameplayArena"));
        Frames(3);
        shake = FindFirst<PlayerDeathCameraShake>();
        ASSERT_TRUE(shake && shake->Noise());
        brain = VirtualCameraUpdater::Instance()->Brain();
        ASSERT_TRUE(brain);
    }
    // The shown camera stands exactly at the pose the camera itself computed (no shake on top).
    bool AtRest() const {
        // The comparison is exact, without a tolerance, so the smallest remainder of a shake
        // counts as movement. Rotations are compared component by component, which means that even
        // an equal rotation stored with opposite signs would not count as rest.
        const CameraState& s = brain->CurrentState();
        const Transform* t = brain->GetTransform();
        return t->Position() == s.rawPosition && glm::all(glm::equal(t->Rotation(), s.rawOrientation));
    }
    PlayerDeathCameraShake* shake = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraShakeTest, AmplitudeFollowsItsCurveInRealSecondsAndTheCameraReturnsExactlyToRest) {
    LoadArena();
    EXPECT_TRUE(AtRest());
    EXPECT_EQ(shake->Noise()->AmplitudeGain(), 0.0f);
    const AnimationCurve& curve = shake->_ampliduteByRealTime;
    // A curve of more than 0.2 s lasts over 12 frames at 60 a second, enough for the loop below to
    // sample it properly.
    ASSERT_GT(curve.EndTime(), 0.2f);

    // Slowed game time does not slow the shake: it runs on real seconds.
    Time::SetTimeScale(0.25f);
    EventManager::Invoke(CameraEM::StartShake);
    float t = 0;
    bool moved = false;
    int frames = 0;
    // The gain is compared before the frame advances, so the first pass checks the curve at t = 0.
    // After that t grows by unscaled time; a shake running on game time would be at only a quarter
    // of t and miss the curve. The cap of 200 frames ends the loop if the shake never stops.
    while (shake->IsShaking() && frames < 200) {
        EXPECT_NEAR(shake->Noise()->AmplitudeGain(), curve.Evaluate(t), 1e-5f) << "at t = " << t;
        Frames(1);
        t += Time::UnscaledDeltaTime();
        moved |= !AtRest();
        ++frames;
    }
    EXPECT_FALSE(shake->IsShaking());
    // The shake can only end on a frame boundary, so t may overshoot the end of the curve by up to
    // a frame; 1.5 frames, or 0.025 s, allows for that.
    EXPECT_NEAR(t, curve.EndTime(), 1.5f / 60.0f);
    EXPECT_TRUE(moved) << "the view never shook";
    EXPECT_EQ(shake->Noise()->AmplitudeGain(), 0.0f);
    // The gain is already zero, but the camera has to be placed once more without noise before its
    // pose can be exact.
    Frames(1);
    EXPECT_TRUE(AtRest());
}

TEST_F(CameraShakeTest, RestartBeginsAgainFromZeroAndEndGameOrTheStopKeySilenceIt) {
    LoadArena();
    const AnimationCurve& curve = shake->_ampliduteByRealTime;
    EventManager::Invoke(CameraEM::StartShake);
    // A few frames lift the gain above zero, so that the restart has something to throw back.
    Frames(4);
    ASSERT_GT(shake->Noise()->AmplitudeGain(), 0.0f);
    EventManager::Invoke(CameraEM::StartShake);  // restarts at t = 0
    // No frame runs between the event and this check, so the restart must set the gain within the
    // call itself.
    EXPECT_NEAR(shake->Noise()->AmplitudeGain(), curve.Evaluate(0), 1e-6f);
    EXPECT_TRUE(shake->IsShaking());

    // The lambdas capture nothing, which lets them convert to the plain function pointer in stop.
    struct Case {
        const char* what;
        void (*stop)();
    };
    const Case cases[] = {
        {"EndGame", [] { EventManager::Invoke(GameStatesEM::EndGame); }},
        {"StopShake", [] { EventManager::Invoke(CameraEM::StopShake); }},
    };
    for (const Case& c : cases) {
        EventManager::Invoke(CameraEM::StartShake);
        Frames(3);
        ASSERT_TRUE(shake->IsShaking()) << c.what;
        // The checks follow without a frame in between: stopping has to silence the gain
        // immediately, not at the next update.
        c.stop();
        EXPECT_FALSE(shake->IsShaking()) << c.what;
        EXPECT_EQ(shake->Noise()->AmplitudeGain(), 0.0f) << c.what;
        Frames(1);
        EXPECT_TRUE(AtRest()) << c.what;
    }
}

TEST_F(CameraShakeTest, TheAimPointAndTheSuctionAreaComeFromTheSteadyPose) {
    LoadArena();
    PlayerController* pc = FindFirst<PlayerController>();
    ASSERT_TRUE(pc);
    // Taken before the shake starts; as the player is not moved or turned in this test, each later
    // aim point must match it.
    const Vector3 steady = pc->ComputeAimPoint();
    EventManager::Invoke(CameraEM::StartShake);
    int shaken = 0;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        // The noise may leave the camera at rest on some frames, which prove nothing about the
        // aim, so they are skipped and not counted.
        if (AtRest()) continue;
        ++shaken;
        EXPECT_LT(glm::distance(pc->ComputeAimPoint(), steady), 1e-3f) << "frame " << i;
        // The plain ray of the shown camera does move: the test would catch a shake left in the aim.
        const Ray shownRay =
            brain->OutputCamera()->ScreenPointToRay(CrossHairHandler::Instance()->GetPosition());
        const Ray steadyRay =
            VirtualCameraUpdater::Instance()->SteadyRay(CrossHairHandler::Instance()->GetPosition());
        EXPECT_GT(glm::length(shownRay.direction - steadyRay.direction), 1e-5f);
    }
    // Without this count the loop could pass by skipping all of its frames; more than half of the
    // 20 must really have been shaken.
    EXPECT_GT(shaken, 10);
}

TEST_F(CameraShakeTest, AHitOnThePlayerShakesUnlessTheSettingIsOffWhichIsSaved) {
    LoadArena();
    Damageable* d = Player::Instance()->GetDamageable();
    ASSERT_TRUE(d);
    d->DealDamage(1, Damageable::Team::Enemy);
    EXPECT_TRUE(shake->IsShaking());
    // Ends the first shake, so that a shake seen further down could only come from the hit or
    // event sent while the setting is off.
    EventManager::Invoke(CameraEM::StopShake);

    PlayerDeathCameraShake::SetShakeEnabled(false);
    // The default passed here is 1, so reading 0 proves that the setting was written.
    EXPECT_EQ(SaveSystem::Load<int32_t>(PlayerDeathCameraShake::ShakeStateKey, 1), 0);
    d->DealDamage(1, Damageable::Team::Enemy);
    // Both ways of starting a shake, the hit and the direct event, are tried before the single
    // check.
    EventManager::Invoke(CameraEM::StartShake);
    EXPECT_FALSE(shake->IsShaking());
    Frames(3);
    EXPECT_TRUE(AtRest());
    PlayerDeathCameraShake::SetShakeEnabled(true);
    EventManager::Invoke(CameraEM::StartShake);
    EXPECT_TRUE(shake->IsShaking());
}

TEST_F(CameraShakeTest, ABigPropLandingHardNearThePlayerShakesAndAFarOrSoftOneDoesNot) {
    LoadArena();
    auto* go = SceneObject::Create("Drum");
    // Nothing is dropped: Shakes is asked directly with a landing position and a speed.
    auto* landing = go->AddComponent<LandingShake>();
    const Vector3 player = Player::Instance()->GetTransform()->Position();
    struct Case {
        Vector3 at;
        float speed;
        bool shakes;
    };
    // Each failing row changes one value of the first: the speed falls from 6 to 1, or the
    // distance grows from 4 to 12. Both conditions are therefore needed, with limits somewhere
    // between those values.
    const Case cases[] = {
        {player + Vector3(0, 0, 4), 6, true},
        {player + Vector3(0, 0, 4), 1, false},
        {player + Vector3(0, 0, 12), 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(landing->Shakes(c.at, c.speed), c.shakes) << c.at.z << " " << c.speed;
}

// Virtual-camera helpers on a camera of their own.
TEST_F(CameraShakeTest, TargetSetterFollowsTheAnnouncedPlayerAndKeepsItsTargetWithoutOne) {
    StartedGame();
    auto* camGo = SceneObject::Create("Cam");
    auto* vcam = camGo->AddComponent<VirtualCamera>();
    camGo->AddComponent<VirtualCameraTargetSetter>();
    auto* playerGo = SceneObject::Create("P");
    auto* player = playerGo->AddComponent<Player>();
    auto* other = SceneObject::Create("Other")->GetTransform();
    // Another target is set first, so that the null announcement would show if it cleared or
    // replaced it.
    vcam->SetFollow(other);
    EventManager::Invoke<Player*>(GenerateEnumEM::SetPlayer, nullptr);
    EXPECT_EQ(vcam->Follow(), other);
    EventManager::Invoke<Player*>(GenerateEnumEM::SetPlayer, player);
    EXPECT_EQ(vcam->Follow(), playerGo->GetTransform());
    // Destroyed immediately, so the event on the next line is raised with the camera gone. That
    // event has no expectation of its own; the test passes if nothing breaks.
    Object::DestroyImmediate(camGo);
    EventManager::Invoke<Player*>(GenerateEnumEM::SetPlayer, player);  // unsubscribed: nothing left to call
}

TEST_F(CameraShakeTest, HeightLockPinsTheBodyAndTheResetterJumpsBackWithoutGliding) {
    auto* target = SceneObject::Create("Target");
    auto* camGo = SceneObject::Create("Cam");
    auto* vcam = camGo->AddComponent<VirtualCamera>();
    auto* body = camGo->AddComponent<FramingFollow>();
    body->SetCameraDistance(5);
    body->SetDamping({1, 1, 1});
    vcam->SetFollow(target->GetTransform());
    vcam->SetAim(VirtualCamera::AimMode::DoNothing);
    auto* lock = camGo->AddComponent<LockCameraY>();
    lock->YPosition = 4;
    auto* resetter = camGo->AddComponent<VirtualCameraPositionResetter>();
    // Updates that establish a starting pose pass -1 as the time, while those that should show
    // damping pass a real 1/60 s.
    vcam->UpdateCameraState(Vec3::Up, -1);
    EXPECT_FLOAT_EQ(vcam->State().rawPosition.y, 4.0f);
    // Switching the lock off shows that the height of 4 comes from it and not from the follow
    // distance or the target.
    lock->SetEnabled(false);
    vcam->UpdateCameraState(Vec3::Up, -1);
    EXPECT_NE(vcam->State().rawPosition.y, 4.0f);
    // The lock must be back on before the resetter records its start, or the recorded height would
    // not be the locked one.
    lock->SetEnabled(true);
    vcam->UpdateCameraState(Vec3::Up, -1);
    Frames(1);  // the resetter records where it starts
    const Vector3 start = camGo->GetTransform()->Position();

    // The target wanders off; the damped camera lags behind it.
    target->GetTransform()->SetPosition({6, 0, 3});
    // Five steps make only about 0.08 s, too short for a camera with damping 1 to catch up with
    // the target.
    for (int i = 0; i < 5; ++i) vcam->UpdateCameraState(Vec3::Up, 1.0f / 60);
    // Back at the start: the resetter carries the camera along at once instead of letting it glide.
    target->GetTransform()->SetPosition({0, 0, 0});
    // The target is put back first, then the camera is reset. The damped step that follows would
    // leave a gliding camera short of its start, outside the 0.05 tolerance.
    resetter->ResetPosition();
    vcam->UpdateCameraState(Vec3::Up, 1.0f / 60);
    const Vector3 now = camGo->GetTransform()->Position();
    EXPECT_NEAR(now.x, start.x, 0.05f);
    EXPECT_NEAR(now.z, start.z, 0.05f);
    EXPECT_FLOAT_EQ(now.y, 4.0f);
}

}  // namespace
