/*
 * Turns a pivot toward a target rotation, working in degrees of pitch and yaw with roll dropped.
 * RotateCamera, TryRotateCamera and LookAt only move _targetRotation; EachFrame then brings that
 * target back within the limits and slerps the local rotation toward it. Init has to run first,
 * since it fills the limits and the pixel edge bands that the other steps read. The limits centre
 * on the home rotation.
 */
#include "game/gameplay/player/PlayerRotationControl.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "game/gameplay/input/InputHandler.h"

namespace game {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

void PlayerRotationControl::Init() {
    _inputConfig = InputConfig::Instance();
    // A restart looks the way the segment starts, not where the last attempt was turned.
    if (!_homeRecorded) {
        _homeRotation = GetTransform()->LocalRotation();
        _homeRecorded = true;
    }
    GetTransform()->SetLocalRotation(_homeRotation);
    _startedRotation = _targetRotation = _homeRotation;
    const Vector3 e = engine::Quat::ToEuler(_startedRotation);
    // The limits hold yaw in x and pitch in y, the reverse of the Euler order. A start yaw of 30
    // with a clamp of 80 allows -50 to 110; values below 0 are fine because ClampAngle works
    // across the wrap.
    _worldMinAngle = {e.y - _clampAngles.x, e.x - _clampAngles.y};
    _worldMaxAngle = {e.y + _clampAngles.x, e.x + _clampAngles.y};
    const float w = static_cast<float>(engine::Screen::Width()),
                h = static_cast<float>(engine::Screen::Height());
    _edgeWidthInPx = _edgeWidthPercent * w;
    _edgeHeightInPx = _edgeHeightPercent * h;
    _upperEdgeWidthInPx = w - _edgeWidthInPx;
    _upperEdgeHeightInPx = h - _edgeHeightInPx;
}

Quaternion PlayerRotationControl::Look(Vector2 axis) const {
    const Vector3 e = engine::Quat::ToEuler(_targetRotation);
    const float dt = engine::Time::DeltaTime();
    return engine::Quat::Euler(e.x - dt * axis.y * _speed, e.y + dt * axis.x * _speed, 0);
}

void PlayerRotationControl::RotateCamera(Vector2 delta) {
    if (glm::dot(delta, delta) < 1e-10f) return;
    _targetRotation = Look(delta);
}

// Gives 0 in the middle of the screen and grows to 1 at the rim inside each edge band, negative at
// the low end of an axis. With a 100-pixel band, x = 25 gives -0.75.
Vector2 PlayerRotationControl::GetDelta(Vector2 p) const {
    const float w = static_cast<float>(engine::Screen::Width()),
                h = static_cast<float>(engine::Screen::Height());
    Vector2 d{0};
    if (p.x < _edgeWidthInPx)
        d.x = -engine::Mathf::InverseLerp(_edgeWidthInPx, 0, p.x);
    else if (p.x > _upperEdgeWidthInPx)
        d.x = engine::Mathf::InverseLerp(_upperEdgeWidthInPx, w, p.x);
    if (p.y < _edgeHeightInPx)
        d.y = -engine::Mathf::InverseLerp(_edgeHeightInPx, 0, p.y);
    else if (p.y > _upperEdgeHeightInPx)
        d.y = engine::Mathf::InverseLerp(_upperEdgeHeightInPx, h, p.y);
    return d;
}

void PlayerRotationControl::TryRotateCamera(Vector2 pointerPos) {
    _targetRotation = Look(GetDelta(pointerPos));
}

void PlayerRotationControl::LookAt(Vector3 position) {
    const Vector3 dir = position - GetTransform()->Position();
    if (engine::Vec::SqrMagnitude(dir) > 1e-12f) _targetRotation = engine::Quat::LookRotation(dir);
}

void PlayerRotationControl::ApplyNewStartRotation() {
    Vector3 e = engine::Quat::ToEuler(GetTransform()->LocalRotation());
    _startedRotation = _targetRotation = engine::Quat::Euler(e.x, e.y, 0);
}

float PlayerRotationControl::ClampAngle(float current, float min, float max) {
    // h is half the allowed span and mid its centre. For -80 to 80, h is 80 and mid is 0; current
    // = 100 has delta -100 and excess 20, so it comes back as 80.
    const float h = std::fabs(std::fmod(min - max + 180.0f, 360.0f) - 180.0f) * 0.5f;
    const float mid = min + h;
    const float delta = engine::Mathf::DeltaAngle(current, mid);
    const float excess = std::fabs(delta) - h;
    if (excess > 0) return current + (delta > 0 ? excess : -excess);
    return current;
}

void PlayerRotationControl::ClampTarget() {
    const Vector3 e = engine::Quat::ToEuler(_targetRotation);
    _targetRotation = engine::Quat::Euler(ClampAngle(e.x, _worldMinAngle.y, _worldMaxAngle.y),
                                          ClampAngle(e.y, _worldMinAngle.x, _worldMaxAngle.x), 0);
}

void PlayerRotationControl::EachFrame() {
    if (IsLock) return;
    ClampTarget();
    const float rate = _inputConfig ? _inputConfig->CameraSmoothing.Value() : 10.0f;
    engine::Transform* t = GetTransform();
    // Clamp01 keeps a long frame from overshooting: at rate 10, 0.02 s covers a fifth of the
    // remaining turn, and anything from 0.1 s up lands on the target.
    t->SetLocalRotation(engine::Quat::Slerp(t->LocalRotation(), _targetRotation,
                                            engine::Mathf::Clamp01(engine::Time::DeltaTime() * rate)));
}

}  // namespace game
