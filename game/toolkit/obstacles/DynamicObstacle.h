// Dynamic obstacles: a kinematic body driven along a value from 0 to 1, by itself each physics
// step (ping-pong or repeating) or by another component; the moving type decides what the value
// means (a move between two offsets, a turn about an axis).
//
// Index
//   ObstacleError       a misconfigured obstacle ("тип передвижения не задан")
//   DynamicMovingType   what the value does (held polymorphically, chosen in the editor)
//   IInverseValue       the value that matches the body's recorded start pose
//   Moving, Rotating    the two moving types
//   DynamicObstacle     the component
//   ObstacleMultiplySpeed  scales an obstacle's speed over time with a curve
#pragma once

#include <stdexcept>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class DynamicObstacle;

class ObstacleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DynamicMovingType : public engine::Reflectable {
  public:
    SS_CLASS(DynamicMovingType, engine::Reflectable)
    SS_FIELDS()
    engine::Ref<engine::Rigidbody> Handler;
    engine::Ref<DynamicObstacle> Target;

    // Stores both and runs OnInit, once.
    void Init(engine::Rigidbody* handler, DynamicObstacle* executor);
    bool IsInit() const { return _isInit; }
    virtual void OnInit() {}
    virtual void Update(float normalValue) = 0;
    virtual void DrawGizmos() {}

  private:
    bool _isInit = false;
};

class IInverseValue {
  public:
    virtual ~IInverseValue() = default;
    virtual float GetValue() const = 0;
};

class Moving : public DynamicMovingType, public IInverseValue {
  public:
    SS_CLASS(Moving, DynamicMovingType)
    SS_FIELDS(_min, _max, _startPos)
    engine::Vector3 _min{0};
    engine::Vector3 _max{0};
    engine::Vector3 _startPos{0};
    engine::Vector3 GlobalMin() const { return _startPos + _min; }
    engine::Vector3 GlobalMax() const { return _startPos + _max; }
    void OnInit() override;
    float GetValue() const override;
    void Update(float normalValue) override;
};

class Rotating : public DynamicMovingType {
  public:
    SS_CLASS(Rotating, DynamicMovingType)
    SS_FIELDS(_axis, _hasStartRotation, _startRotation)
    engine::Vector3 _axis{0, 1, 0};  // full turns about each axis as the value runs 0 -> 1
    bool _hasStartRotation = false;
    engine::Quaternion _startRotation{1, 0, 0, 0};
    void OnInit() override;
    void Update(float normalValue) override;
};

class DynamicObstacle : public engine::Behaviour {
  public:
    enum class AutoModeLoopType { PingPong = 0, Repeat = 1 };

    SS_CLASS(DynamicObstacle, engine::Behaviour)
    SS_FIELDS(_movingType, _speed, _autoMove, _autoLoopType, StartMoveFromThisPosition, Handler, _value,
              _time)

    bool StartMoveFromThisPosition = true;
    engine::Ref<engine::Rigidbody> Handler;

    float Value() const { return _value; }
    // Drives the body at once. Throws ObstacleError when no moving type is set.
    void SetValue(float v);
    float Speed() const { return _speed; }
    void SetSpeed(float s) { _speed = s; }
    DynamicMovingType* MovingType() const { return _movingType.Get(); }
    void SetMovingType(engine::Poly<DynamicMovingType> t) { _movingType = std::move(t); }
    AutoModeLoopType AutoLoopType() const { return _autoLoopType; }
    void SetAutoLoopType(AutoModeLoopType t) { _autoLoopType = t; }
    bool AutoMove() const { return _autoMove; }
    void SetAutoMove(bool on) { _autoMove = on; }
    float RunTime() const { return _time; }

    void EachPhysicsStep() override;

  private:
    void Validate();
    engine::Poly<DynamicMovingType> _movingType;
    float _speed = 1.0f;
    bool _autoMove = true;
    AutoModeLoopType _autoLoopType = AutoModeLoopType::PingPong;
    float _value = 0;
    float _time = 0;
    bool _reportedMissingHandler = false;
};

class ObstacleMultiplySpeed : public engine::Behaviour {
  public:
    SS_CLASS(ObstacleMultiplySpeed, engine::Behaviour)
    SS_FIELDS(_speedMultiply)
    void SetCurve(engine::AnimationCurve c) { _speedMultiply = std::move(c); }
    float StartSpeed() const { return _startSpeed; }

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void EachPhysicsStep() override;

  private:
    engine::AnimationCurve _speedMultiply = engine::AnimationCurve::Constant(0, 1, 1);
    engine::Ref<DynamicObstacle> _dynamicObstacle;
    float _startSpeed = 0;
    float _time = 0;
    bool _started = false;
};

}  // namespace game
SS_ENUM_NAMES(game::DynamicObstacle::AutoModeLoopType, PingPong, Repeat)
