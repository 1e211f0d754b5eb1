// CameraState: what a virtual camera computes each update and a brain puts on the output camera.
// The raw pose is the camera's own (body and aim); corrections (noise) ride on top of it and never
// feed back into the next update's damping.
#pragma once

#include "engine/core/Math.h"

namespace engine {

// The stages of a virtual camera's pipeline, in order. Extensions are called after each.
enum class CameraStage { Body, Aim, Noise, Finalize };

struct CameraState {
    Vector3 rawPosition{0};
    Quaternion rawOrientation{1, 0, 0, 0};
    Vector3 positionCorrection{0};                 // world offset added to the raw position
    Quaternion orientationCorrection{1, 0, 0, 0};  // applied in camera space after the raw orientation
    float fieldOfView = 60;                        // vertical, degrees
    float aspect = 9.0f / 16.0f;                   // of the output camera (width / height)
    Vector3 referenceUp{0, 1, 0};

    Vector3 FinalPosition() const { return rawPosition + positionCorrection; }
    Quaternion FinalOrientation() const { return rawOrientation * orientationCorrection; }

    // Blend of the final poses (t clamped to 0..1); the result carries no corrections.
    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

}  // namespace engine
