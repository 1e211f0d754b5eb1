/*
 * Blends two camera states into one pose.
 */
#include "engine/camera/CameraState.h"

namespace engine {

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
    t = Mathf::Clamp01(t);
    // Fields not blended below, aspect and referenceUp, come from b even at t = 0.
    CameraState s = b;
    s.rawPosition = Vec::Lerp(a.FinalPosition(), b.FinalPosition(), t);
    s.rawOrientation = Quat::Slerp(a.FinalOrientation(), b.FinalOrientation(), t);
    // The final poses already include the corrections; keeping b's would apply them twice.
    s.positionCorrection = Vector3(0);
    s.orientationCorrection = Quat::Identity();
    s.fieldOfView = Mathf::Lerp(a.fieldOfView, b.fieldOfView, t);
    return s;
}

}  // namespace engine
