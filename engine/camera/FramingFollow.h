// FramingFollow: the body of a virtual camera that keeps its follow target at a point of the
// screen, `CameraDistance` in front of the camera, and glides after it with per-axis damping.
// Damping is in the camera's own axes (x right, y up, z forward) and says in how many seconds the
// camera closes 99% of a gap; 0 follows rigidly. When the target jumps (OnTargetObjectWarped) the
// camera jumps with it, keeping its framing, instead of gliding across the level.
#pragma once

#include "engine/camera/VirtualCamera.h"

namespace engine {

class FramingFollow : public CameraPipelineComponent {
  public:
    SS_CLASS(FramingFollow, CameraPipelineComponent)
    SS_FIELDS(_trackedObjectOffset, _screenPosition, _cameraDistance, _damping)

    // Offset of the framed point from the target, in the target's own axes.
    Vector3 TrackedObjectOffset() const { return _trackedObjectOffset; }
    void SetTrackedObjectOffset(Vector3 offset) { _trackedObjectOffset = offset; }
    // Where the framed point sits on the screen, 0..1 from the bottom-left (0.5, 0.5 is the centre).
    Vector2 ScreenPosition() const { return _screenPosition; }
    void SetScreenPosition(Vector2 p) { _screenPosition = p; }
    float CameraDistance() const { return _cameraDistance; }
    void SetCameraDistance(float d) { _cameraDistance = d < 0 ? 0 : d; }
    Vector3 Damping() const { return _damping; }
    void SetDamping(Vector3 seconds) { _damping = glm::max(seconds, Vector3(0)); }

    // Fraction of a gap closed in `deltaTime` with `dampTime` (99% within dampTime).
    static float DampFraction(float dampTime, float deltaTime);

    CameraStage Stage() const override { return CameraStage::Body; }
    void MutateCameraState(VirtualCamera& vcam, CameraState& state, float deltaTime) override;
    void OnTargetObjectWarped(VirtualCamera& vcam, Transform* target, Vector3 delta) override;
    // Same, for the virtual camera on this object.
    void OnTargetObjectWarped(Transform* target, Vector3 delta);
    void ForceCameraPosition(Vector3 position, Quaternion rotation) override;
    void InvalidatePreviousState() override { _hasPrevious = false; }

  private:
    Vector3 _trackedObjectOffset{0};
    Vector2 _screenPosition{0.5f, 0.5f};
    float _cameraDistance = 10;
    Vector3 _damping{1, 1, 1};

    Vector3 _previousCameraPosition{0};
    bool _hasPrevious = false;
};

}  // namespace engine
