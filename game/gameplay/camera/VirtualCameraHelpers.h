// Small helpers of the game's virtual camera.
//
// Index
//   VirtualCameraTargetSetter      follows the player the game loop announces (SetPlayer)
//   VirtualCameraPositionResetter  ResetPosition: back to the start without smoothing
//   PlayerDeathCameraShake         noise amplitude along a curve of real seconds (StartShake / StopShake)
//   LockCameraY                    pins the camera's height after the body stage
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/FramingFollow.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Routine.h"
#include "game/core/config/ExtendedMonoBehavior.h"
#include "game/core/events/EventDisposal.h"

namespace game {

class Player;

class VirtualCameraTargetSetter : public ExtendedMonoBehavior {
  public:
    SS_CLASS(VirtualCameraTargetSetter, ExtendedMonoBehavior)
    SS_FIELDS()

    // The camera follows this player; without one nothing changes.
    void SetPlayer(Player* player);

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;

  private:
    engine::Ref<engine::VirtualCamera> _virtualCamera;
    EventDisposal _disposal;
};

class VirtualCameraPositionResetter : public engine::Behaviour {
  public:
    SS_CLASS(VirtualCameraPositionResetter, engine::Behaviour)
    SS_FIELDS(_startPos, _startRotation)

    engine::Vector3 _startPos{0};
    engine::Quaternion _startRotation{1, 0, 0, 0};

    void ResetPosition();

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;

  private:
    engine::Ref<engine::VirtualCamera> _virtualCamera;
    engine::Ref<engine::FramingFollow> _framingFollow;
};

class PlayerDeathCameraShake : public engine::Behaviour {
  public:
    SS_CLASS(PlayerDeathCameraShake, engine::Behaviour)
    SS_FIELDS(_ampliduteByRealTime)

    // The saved switch of the settings popup (1 on, 0 off; on when never set).
    static constexpr const char* ShakeStateKey = "CameraShakeState";
    static bool IsShakeEnabled();
    static void SetShakeEnabled(bool on);

    engine::AnimationCurve _ampliduteByRealTime;

    void StartShake();
    void StopShake();
    bool IsShaking() const { return static_cast<bool>(_shake); }
    engine::CameraNoise* Noise() const { return _noise.Get(); }

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;

  private:
    engine::Routine Shake();
    void SetAmplitude(float a);

    engine::Ref<engine::VirtualCamera> _virtualCamera;
    engine::Ref<engine::CameraNoise> _noise;
    engine::RoutineHandle _shake;
    EventDisposal _eventDisposal;
};

class LockCameraY : public engine::CameraExtension {
  public:
    SS_CLASS(LockCameraY, engine::CameraExtension)
    SS_FIELDS(YPosition)

    float YPosition = 10;

    void PostPipelineStage(engine::VirtualCamera& vcam, engine::CameraStage stage, engine::CameraState& state,
                           float deltaTime) override;
};

}  // namespace game
