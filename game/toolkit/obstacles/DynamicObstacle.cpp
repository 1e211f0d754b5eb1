/*
 * Turns a number from 0 to 1 into a pose of a rigid body. Each physics step an automatic obstacle
 * folds its running time into that range and passes it to SetValue, which prepares the body
 * through Validate and lets the moving type place it. The first successful pass also records the
 * start pose, and may replace the value and time so that motion begins where the body stands.
 * ObstacleMultiplySpeed acts only on the speed at which that time advances.
 */
#include "game/toolkit/obstacles/DynamicObstacle.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

using engine::Vector3;
using engine::Mathf::PingPong;
using engine::Mathf::Repeat;

void DynamicMovingType::Init(engine::Rigidbody* handler, DynamicObstacle* executor) {
    // A second call is ignored, so a body that has already moved cannot overwrite the recorded
    // start pose. Handler and Target are set before OnInit because the overrides read them.
    if (_isInit) return;
    Handler = handler;
    Target = executor;
    OnInit();
    _isInit = true;
}

// --- Moving ------------------------------------------------------------------------------------
void Moving::OnInit() {
    if (engine::Rigidbody* rb = Handler.Get()) _startPos = rb->Position();
}

// Projects the start position onto the segment from GlobalMin to GlobalMax. With _min x = -1 and
// _max x = 3 the segment is 4 long and the start lies 1 along it: 4 / 16 = 0.25, the value at
// which Update returns the body to its start.
float Moving::GetValue() const {
    const Vector3 d = GlobalMax() - GlobalMin();
    const float len2 = glm::dot(d, d);
    if (len2 <= 0) return 0;  // no segment: the start is its only point
    return glm::dot(d, _startPos - GlobalMin()) / len2;
}

void Moving::Update(float v) {
    if (_min == _max) return;
    if (engine::Rigidbody* rb = Handler.Get())
        rb->MovePosition(engine::Vec::Lerp(GlobalMin(), GlobalMax(), v));
}

// --- Rotating ----------------------------------------------------------------------------------
void Rotating::OnInit() {
    DynamicObstacle* o = Target.Get();
    engine::Rigidbody* rb = Handler.Get();
    if (o && rb && o->StartMoveFromThisPosition) {
        _startRotation = rb->Rotation();
        _hasStartRotation = true;
    }
}

void Rotating::Update(float v) {
    // With the default axis (0, 1, 0) a value of 0.25 is a quarter turn about y. Whole numbers in
    // _axis make 0 and 1 the same pose, so a repeating run wraps without a jump.
    engine::Quaternion r = engine::Quat::Euler(v * 360.0f * _axis);
    // Start rotation on the left: the turn is made about the body's own axes as they stood at the
    // start.
    if (_hasStartRotation) r = _startRotation * r;
    if (engine::Rigidbody* rb = Handler.Get()) rb->MoveRotation(r);
}

// --- DynamicObstacle ---------------------------------------------------------------------------
void DynamicObstacle::SetValue(float v) {
    DynamicMovingType* type = _movingType.Get();
    if (!type) throw ObstacleError("тип передвижения не задан");
    _value = engine::Mathf::Clamp01(v);
    engine::Rigidbody* body = Handler.Get();
    if (!body) {
        // Reported once, since an automatic obstacle comes through here every physics step.
        if (!_reportedMissingHandler)
            SS_LOG_ERROR("DynamicObstacle '{}': Handler (the body to move) is not set",
                         GetSceneObject()->Name());
        _reportedMissingHandler = true;
        return;
    }
    Validate();
    type->Update(_value);
}

// Requires both the body and the moving type; SetValue checks them first, as neither pointer is
// tested here. It runs on each SetValue, so a body switched back to non-kinematic is corrected at
// the next one.
void DynamicObstacle::Validate() {
    engine::Rigidbody* body = Handler.Get();
    DynamicMovingType* type = _movingType.Get();
    if (!body->IsKinematic()) {
        SS_LOG_WARN("Динамическим препядствиям запрещено иметь физику");
        body->SetIsKinematic(true);
    }
    if (type->Handler.Get() == body) return;
    type->Init(body, this);
    if (StartMoveFromThisPosition) {
        // Replaces the value the caller passed, so the first update leaves the body in place.
        // _time gets the same number, and the automatic run goes on from there. Rotating has no
        // IInverseValue and takes the warning branch, keeping the caller's value.
        if (auto* inverse = dynamic_cast<IInverseValue*>(type)) {
            _value = inverse->GetValue();
            _time = _value;
        } else {
            SS_LOG_WARN("этот тип передвижение не умеет начинать движение с стартовой позиции");
        }
    }
}

void DynamicObstacle::EachPhysicsStep() {
    if (!_autoMove) return;
    try {
        // A _time of 1.25 gives 0.75 with PingPong, on the way back, and 0.25 with Repeat, in the
        // next round.
        SetValue(_autoLoopType == AutoModeLoopType::PingPong ? PingPong(_time, 1.0f) : Repeat(_time, 1.0f));
    } catch (const ObstacleError& e) {
        // A broken obstacle stops instead of failing every step.
        SS_LOG_ERROR("DynamicObstacle '{}': {}; the automatic run stops", GetSceneObject()->Name(), e.what());
        _autoMove = false;
        return;
    }
    // Advanced after SetValue, which may have just set _time to the start value. At speed 0.5 one
    // sweep from 0 to 1 takes two seconds.
    _time += engine::Time::FixedDeltaTime() * _speed;
}

// --- ObstacleMultiplySpeed ---------------------------------------------------------------------
void ObstacleMultiplySpeed::WhenCreated() {
    _dynamicObstacle = GetComponent<DynamicObstacle>();
}

void ObstacleMultiplySpeed::WhenEnabled() {
    // The base speed is read once, so enabling again cannot take an already scaled speed for the
    // original.
    if (_started || !_dynamicObstacle) return;
    _startSpeed = _dynamicObstacle->Speed();
    _started = true;
}

void ObstacleMultiplySpeed::WhenDisabled() {
    if (_started && _dynamicObstacle) _dynamicObstacle->SetSpeed(_startSpeed);
}

void ObstacleMultiplySpeed::EachPhysicsStep() {
    if (!_dynamicObstacle) return;
    // Scales the recorded base, not the current speed, so factors do not pile up: base 2 with a
    // steady curve value of 1.5 stays at 3.
    _dynamicObstacle->SetSpeed(_startSpeed * _speedMultiply.Evaluate(_time));
    _time += engine::Time::FixedDeltaTime();
}

}  // namespace game
