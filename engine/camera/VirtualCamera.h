// Virtual cameras: scene objects that say where a camera should be and where it should look. A
// CameraBrain on the real camera shows the live one (the enabled virtual camera of the highest
// priority).
//
// A virtual camera's update is a pipeline run on its own object:
//   Body      positions it: a FramingFollow component if there is one, else a hard follow of
//             `Follow` plus `FollowOffset` (without a follow target it stays where it is)
//   Aim       turns it: look at `LookAt`, take the follow target's rotation, or keep its own
//   Noise     a CameraNoise component shakes the result (as a correction)
//   Finalize
// After each stage every enabled CameraExtension on the object may adjust the state. The raw pose
// is written back to the virtual camera's transform, so moving that transform moves the camera.
//
// Index
//   CameraPipelineComponent   base of the body and noise components (FramingFollow, CameraNoise)
//   CameraExtension           base of the post-stage hooks (LockHeightExtension)
//   VirtualCamera             priority, follow, look-at, aim mode, field of view, state, warps
#pragma once

#include <cstdint>
#include <vector>

#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class VirtualCamera;

class CameraPipelineComponent : public Behaviour {
  public:
    SS_CLASS(CameraPipelineComponent, Behaviour)
    SS_FIELDS()

    virtual CameraStage Stage() const = 0;
    // deltaTime < 0: no damping (the camera cuts to where it should be).
    virtual void MutateCameraState(VirtualCamera& vcam, CameraState& state, float deltaTime) = 0;
    // The follow or look-at target jumped by `delta`: carry the camera along without smoothing.
    virtual void OnTargetObjectWarped(VirtualCamera& vcam, Transform* target, Vector3 delta) {
        (void)vcam, (void)target, (void)delta;
    }
    // The camera was placed somewhere by hand; damping continues from there.
    virtual void ForceCameraPosition(Vector3 position, Quaternion rotation) {
        (void)position, (void)rotation;
    }
    // Forget the previous frame (the next update snaps).
    virtual void InvalidatePreviousState() {}
};

class CameraExtension : public Behaviour {
  public:
    SS_CLASS(CameraExtension, Behaviour)
    SS_FIELDS()

    // Called after every stage of the pipeline while the extension is enabled.
    virtual void PostPipelineStage(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                   float deltaTime) = 0;
    virtual void OnTargetObjectWarped(VirtualCamera& vcam, Transform* target, Vector3 delta) {
        (void)vcam, (void)target, (void)delta;
    }
};

class VirtualCamera : public Behaviour {
  public:
    enum class AimMode { LookAtTarget, SameAsFollowTarget, DoNothing };

    SS_CLASS(VirtualCamera, Behaviour)
    SS_FIELDS(_priority, _follow, _lookAt, _aim, _followOffset, _fieldOfView)

    int Priority() const { return _priority; }
    void SetPriority(int priority) { _priority = priority; }
    // Among cameras of equal priority the one enabled (or prioritised) last is live.
    void Prioritize();
    uint64_t ActivationStamp() const { return _stamp; }

    Transform* Follow() const { return _follow.Get(); }
    void SetFollow(Transform* target) { _follow = target; }
    Transform* LookAt() const { return _lookAt.Get(); }
    void SetLookAt(Transform* target) { _lookAt = target; }
    AimMode Aim() const { return _aim; }
    void SetAim(AimMode mode) { _aim = mode; }
    // World-space offset from the follow target when no body component positions the camera.
    Vector3 FollowOffset() const { return _followOffset; }
    void SetFollowOffset(Vector3 offset) { _followOffset = offset; }
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = Mathf::Clamp(degrees, 1.0f, 179.0f); }

    // The state of the last update.
    const CameraState& State() const { return _state; }
    // Shown by a brain right now.
    bool IsLive() const;

    // Runs the pipeline. deltaTime < 0 (or the first update): no damping.
    void UpdateCameraState(Vector3 worldUp, float deltaTime, float aspect = 9.0f / 16.0f);
    // A target jumped by `delta` (a teleport, a level reset): the camera keeps its framing at once
    // instead of gliding after it. Ignored by components when `target` is not theirs.
    void OnTargetObjectWarped(Transform* target, Vector3 delta);
    // Puts the camera at a pose now; damping continues from there.
    void ForceCameraPosition(Vector3 position, Quaternion rotation);
    // The next update cuts instead of damping (used when the camera goes live).
    void InvalidatePreviousState();

    // The enabled body/noise component of that stage on this object, if any.
    CameraPipelineComponent* PipelineComponent(CameraStage stage) const;

    // Every enabled virtual camera, in the order they were enabled.
    static const std::vector<VirtualCamera*>& AllCameras();

    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    void RunExtensions(CameraStage stage, CameraState& state, float deltaTime);

    int _priority = 10;
    Ref<Transform> _follow;
    Ref<Transform> _lookAt;
    AimMode _aim = AimMode::LookAtTarget;
    Vector3 _followOffset{0};
    float _fieldOfView = 60;

    CameraState _state;
    bool _previousValid = false;
    uint64_t _stamp = 0;
    std::vector<CameraExtension*> _extensions;  // scratch, reused every update
};

}  // namespace engine

SS_ENUM_NAMES(engine::VirtualCamera::AimMode, LookAtTarget, SameAsFollowTarget, DoNothing)
