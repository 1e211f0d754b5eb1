// The aim pivot: turns toward a target rotation within yaw and pitch limits around its starting
// direction (limits that work across the 0/360 wrap), smoothed at the input's camera rate.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class InputConfig;

class PlayerRotationControl : public engine::Behaviour {
  public:
    SS_CLASS(PlayerRotationControl, engine::Behaviour)
    SS_FIELDS(_speed, _edgeWidthPercent, _edgeHeightPercent, _clampAngles)

    void Init();
    void RotateCamera(engine::Vector2 delta);
    void TryRotateCamera(engine::Vector2 pointerPos);
    void LookAt(engine::Vector3 position);
    void ResetRotation() { _targetRotation = _startedRotation; }
    void ApplyNewStartRotation();

    // The angle moved onto the nearer limit when it lies outside [min, max] (degrees, any wrap).
    static float ClampAngle(float current, float min, float max);

    engine::Quaternion TargetRotation() const { return _targetRotation; }
    void SetTargetRotation(engine::Quaternion q) { _targetRotation = q; }
    engine::Quaternion StartedRotation() const { return _startedRotation; }
    engine::Vector2 WorldMinAngle() const { return _worldMinAngle; }
    engine::Vector2 WorldMaxAngle() const { return _worldMaxAngle; }

    float _speed = 90;
    float _edgeWidthPercent = 0.1f;
    float _edgeHeightPercent = 0.1f;
    engine::Vector2 _clampAngles{80, 80};
    bool IsLock = false;

  protected:
    void EachFrame() override;

  private:
    engine::Quaternion Look(engine::Vector2 axis) const;
    engine::Vector2 GetDelta(engine::Vector2 p) const;
    void ClampTarget();

    engine::Ref<InputConfig> _inputConfig;
    engine::Vector2 _worldMinAngle{0}, _worldMaxAngle{0};
    float _edgeWidthInPx = 0, _edgeHeightInPx = 0, _upperEdgeHeightInPx = 0, _upperEdgeWidthInPx = 0;
    engine::Quaternion _targetRotation{1, 0, 0, 0};
    engine::Quaternion _startedRotation{1, 0, 0, 0};
    // The pivot's own rotation before any attempt turned it: every level build starts from it.
    engine::Quaternion _homeRotation{1, 0, 0, 0};
    bool _homeRecorded = false;
};

}  // namespace game
