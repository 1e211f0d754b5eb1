// The game's own camera rig, for scenes that want a camera without the virtual-camera system: a
// manager that knows the target, a switcher of camera states (each blends the field of view, the
// smoothing and the offset in over its transition time), a mover, a rotator and an animator. No
// game code drives it; it works when placed in a scene (assets/Scenes/CameraRig.json).
//
// Index
//   CameraMode            Transform (moved each late frame) or Rigidbody (each physics step)
//   CameraHolder          Main: the camera the rig moves
//   CameraState           data asset: smoothSpeed, transitionTime, fov, offset; OnUpdate
//   FollowCameraState     moves toward the target + offset, turns toward the look target
//   CameraStateSwitcher   states, next / previous / first, TryChangeState, Freeze, ResetStates
//   CameraMover           MoveTowards(target, speed, time): one reused move, advanced each physics step
//   CameraRotator         RotateTowards(point): one reused turn by yaw, eased
//   CameraAnimator        Play(name, endAction, needDisable), EndAnimation
//   CameraManager         Instance, SetTarget, GetTargetPosition
//   CameraManagerDebug    E / Q select the next / previous state
//   RigTween              a timed move from a start to a goal that is restarted, never re-created
#pragma once

#include <functional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace game {

class CameraStateSwitcher;

enum class CameraMode : int { Transform = 0, Rigidbody = 1 };

// One timed change of a value that is restarted in place each time (no allocation per start).
template <class T>
struct RigTween {
    T from{};
    T to{};
    float duration = 0;
    float elapsed = 0;
    bool active = false;
    engine::Ease ease = engine::Ease::Linear;

    void Restart(T start, T goal, float seconds) {
        from = start;
        to = goal;
        duration = seconds > 0 ? seconds : 0;
        elapsed = 0;
        active = true;
    }
    void Stop() { active = false; }
    float Progress() const { return duration > 0 ? engine::EvaluateEase(ease, elapsed / duration) : 1.0f; }
    // Moves on by dt; returns whether it reached its goal in this step.
    bool Advance(float dt) {
        if (!active) return false;
        elapsed = elapsed + dt < duration ? elapsed + dt : duration;
        if (elapsed < duration) return false;
        active = false;
        return true;
    }
};

class CameraHolder : public engine::Behaviour {
  public:
    SS_CLASS(CameraHolder, engine::Behaviour)
    SS_FIELDS(_mainCamera)
    engine::Ref<engine::Camera> _mainCamera;
    engine::Camera* Main() const { return _mainCamera.Get(); }
};

class CameraState : public engine::DataAsset {
  public:
    SS_CLASS(CameraState, engine::DataAsset)
    SS_FIELDS(smoothSpeed, transitionTime, fov, offset)

    float smoothSpeed = 0.125f;
    float transitionTime = 1;
    float fov = 70;
    engine::Vector3 offset{0};
    engine::Ref<CameraStateSwitcher> Controller;

    void Init(CameraStateSwitcher* controller) { Controller = controller; }
    virtual void OnUpdate(float delta) { (void)delta; }
};

class FollowCameraState : public CameraState {
  public:
    SS_CLASS(FollowCameraState, CameraState)
    SS_FIELDS(lookAt)

    bool lookAt = false;
    engine::Ref<engine::Transform> lookAtTarget;

    void SetLookTarget(engine::Transform* target) { lookAtTarget = target; }
    void RemoveLookTarget() { lookAtTarget.Reset(); }
    void OnUpdate(float delta) override;
};

class CameraStateSwitcher : public engine::Behaviour {
  public:
    SS_CLASS(CameraStateSwitcher, engine::Behaviour)
    SS_FIELDS(_states)

    struct TransfromState {
        engine::Vector3 position{0};
        engine::Quaternion rotation{1, 0, 0, 0};
    };

    std::vector<engine::Ref<CameraState>> _states;
    engine::Ref<CameraState> State;
    float SmoothSpeed = 0;
    engine::Vector3 SmoothedOffset{0};

    void SetNextState();
    void SetPreviousState();
    void SetFirstState();
    void TryChangeState(CameraState* state);
    void Freeze() { _isFreezed = true; }
    void Unfreeze() { _isFreezed = false; }
    bool IsFrozen() const { return _isFreezed; }
    void ResetStates();
    void UpdateState(float delta);
    int StateIndex() const;

  protected:
    void AtFirstFrame() override;

  private:
    void OnTransition(float a);

    TransfromState _initialState;
    bool _isFreezed = false;
    float _fromSpeed = 0;
    engine::Vector3 _fromOffset{0};
    float _fromFov = 60;
    engine::TweenHandle _transition;
};

class CameraMover : public engine::Behaviour {
  public:
    SS_CLASS(CameraMover, engine::Behaviour)
    SS_FIELDS(_availableDirections)

    engine::Vector3 _availableDirections{1, 1, 1};

    void MoveTowards(engine::Vector3 target, float speed, float time,
                     std::function<void()> onComplete = nullptr);
    engine::Vector3 GetTargetPosition(engine::Vector3 movement) const {
        return _availableDirections * movement;
    }
    bool IsMoving() const { return _move.active; }

  protected:
    void EachPhysicsStep() override;

  private:
    RigTween<engine::Vector3> _move;
    std::function<void()> _onComplete;
};

class CameraRotator : public engine::Behaviour {
  public:
    SS_CLASS(CameraRotator, engine::Behaviour)
    SS_FIELDS(_speed, _ease)

    float _speed = 10;
    engine::Ease _ease = engine::Ease::OutQuad;

    // Turns by yaw toward a point (pitch and roll stay).
    void RotateTowards(engine::Vector3 targetPoint);
    bool IsTurning() const { return _turn.active; }

  protected:
    void EachFrame() override;

  private:
    RigTween<engine::Quaternion> _turn;
};

class CameraAnimator : public engine::Behaviour {
  public:
    SS_CLASS(CameraAnimator, engine::Behaviour)
    SS_FIELDS(_animator, _disableOnCompletion)
    SS_METHODS(EndAnimation)

    engine::Ref<engine::Animator> _animator;
    bool _disableOnCompletion = true;

    void Play(std::string_view name, std::function<void()> endAction, bool needDisable);
    // Called by an animation event at the end of the clip.
    void EndAnimation();

  private:
    std::function<void()> _endAction;
};

class CameraManager : public engine::Behaviour {
  public:
    SS_CLASS(CameraManager, engine::Behaviour)
    SS_FIELDS(_holder, _stateSwitcher, _mover, _rotator, _animator, _mode, _targetTransform, _targetRigidbody)

    static CameraManager* Instance() { return _instance.Get(); }

    engine::Ref<CameraHolder> _holder;
    engine::Ref<CameraStateSwitcher> _stateSwitcher;
    engine::Ref<CameraMover> _mover;
    engine::Ref<CameraRotator> _rotator;
    engine::Ref<CameraAnimator> _animator;
    CameraMode _mode = CameraMode::Transform;
    engine::Ref<engine::Transform> _targetTransform;
    engine::Ref<engine::Rigidbody> _targetRigidbody;

    CameraHolder* Holder() const { return _holder.Get(); }
    CameraStateSwitcher* StateSwitcher() const { return _stateSwitcher.Get(); }
    CameraMover* Mover() const { return _mover.Get(); }
    CameraRotator* Rotator() const { return _rotator.Get(); }
    CameraAnimator* Animator() const { return _animator.Get(); }

    void SetTarget(engine::Transform* target);
    void SetTarget(engine::Rigidbody* target);
    void SetTargetTransform(engine::Transform* target);
    void SetTargetRigidbody(engine::Rigidbody* target);
    engine::Vector3 GetTargetPosition() const;

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;
    void EachLateFrame() override;
    void EachPhysicsStep() override;

  private:
    static inline engine::Ref<CameraManager> _instance;
};

class CameraManagerDebug : public engine::Behaviour {
  public:
    SS_CLASS(CameraManagerDebug, engine::Behaviour)
    SS_FIELDS(_nextStateKey, _previousStateKey)

    engine::KeyCode _nextStateKey = engine::KeyCode::E;
    engine::KeyCode _previousStateKey = engine::KeyCode::Q;

  protected:
    void EachFrame() override;
};

}  // namespace game

SS_ENUM_NAMES(game::CameraMode, Transform, Rigidbody)
