/*
 * Works backwards from the wanted picture: finds where the target must lie in camera space, then
 * the camera position that puts it there. MutateCameraState closes only a damped part of the gap
 * from _previousCameraPosition, which counts while _hasPrevious is set. Warps and forced
 * placements edit that stored position and so show in the next update.
 */
#include "engine/camera/FramingFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine {

float FramingFollow::DampFraction(float dampTime, float deltaTime) {
    // Tested before dampTime, so a zero deltaTime moves nothing even on a rigid axis.
    if (deltaTime <= 0) return deltaTime < 0 ? 1.0f : 0.0f;
    if (dampTime <= 0) return 1.0f;
    // ln(0.01): after dampTime seconds 1% of the gap is left, at any frame rate.
    constexpr float kLogResidual = -4.60517019f;
    // With dampTime 1 and deltaTime 0.5 this gives 0.9; a second such step leaves 0.1 * 0.1, the
    // same 1% as one full step.
    return 1.0f - std::exp(kLogResidual * deltaTime / dampTime);
}

void FramingFollow::MutateCameraState(VirtualCamera& vcam, CameraState& state, float deltaTime) {
    Transform* target = vcam.Follow();
    if (!target) {
        _hasPrevious = false;  // nothing to frame: stay put, and snap once a target is given
        return;
    }
    const Quaternion orientation = state.rawOrientation;
    const Vector3 framed = target->Position() + target->Rotation() * _trackedObjectOffset;
    // The framed point in camera space: at the given distance, off-centre by the screen position.
    const float distance = std::max(_cameraDistance, 0.0f);
    const float halfHeight = distance * std::tan(state.fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float halfWidth = halfHeight * state.aspect;
    // At distance 10 and 60 degrees halfHeight is about 5.77, so a screen y of 0.75 gives a local
    // y of about 2.89.
    const Vector3 local((_screenPosition.x - 0.5f) * 2.0f * halfWidth,
                        (_screenPosition.y - 0.5f) * 2.0f * halfHeight, distance);
    const Vector3 desired = framed - orientation * local;

    Vector3 position = desired;
    if (_hasPrevious && deltaTime >= 0) {
        // Turned into camera axes so that each damping component acts on its own direction, then
        // rotated back below.
        Vector3 gap = glm::inverse(orientation) * (desired - _previousCameraPosition);
        gap.x *= DampFraction(_damping.x, deltaTime);
        gap.y *= DampFraction(_damping.y, deltaTime);
        gap.z *= DampFraction(_damping.z, deltaTime);
        position = _previousCameraPosition + orientation * gap;
    }
    _previousCameraPosition = position;
    _hasPrevious = true;
    state.rawPosition = position;
}

void FramingFollow::OnTargetObjectWarped(VirtualCamera& vcam, Transform* target, Vector3 delta) {
    // Without a stored position the next update snaps anyway, so there is nothing to shift.
    if (target != vcam.Follow() || !_hasPrevious) return;
    _previousCameraPosition += delta;
}

void FramingFollow::OnTargetObjectWarped(Transform* target, Vector3 delta) {
    if (VirtualCamera* vcam = GetComponent<VirtualCamera>()) OnTargetObjectWarped(*vcam, target, delta);
}

void FramingFollow::ForceCameraPosition(Vector3 position, Quaternion rotation) {
    (void)rotation;
    _previousCameraPosition = position;
    _hasPrevious = true;
}

}  // namespace engine
