// SemicircleWithArrowView: a fraction shown by an arrow turning over a dial, from _maximumAngle to the
// left of its starting angle (value 0) to _maximumAngle to the right (value 1).
#pragma once

#include "game/ui/ViewBase.h"

namespace game {

class SemicircleWithArrowView : public DirectionalFloatView {
  public:
    SS_CLASS(SemicircleWithArrowView, DirectionalFloatView)
    SS_FIELDS(_arrow, _maximumAngle, _initialAngles)
    void SetArrow(engine::Transform* t) { _arrow.Reset(t); }
    void SetMaximumAngle(float a) { _maximumAngle = a; }
    void WhenCreated() override {
        if (engine::Transform* a = _arrow.Get()) _initialAngles = a->LocalEulerAngles();
    }
    void InternalSetValue(float value) override {
        engine::Transform* a = _arrow.Get();
        if (!a) return;
        float z = engine::Mathf::LerpUnclamped(_maximumAngle + _initialAngles.z,
                                               _initialAngles.z - _maximumAngle, value);
        a->SetLocalEulerAngles({_initialAngles.x, _initialAngles.y, z});
    }

  private:
    engine::Ref<engine::Transform> _arrow;
    float _maximumAngle = 90.0f;
    engine::Vector3 _initialAngles{0};
};

}  // namespace game
