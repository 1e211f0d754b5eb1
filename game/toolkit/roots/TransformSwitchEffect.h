// TransformSwitchEffect: a short tween that plays when a root shows or hides its object.
//
// Index
//   ExtendedTweenParameters     Duration (0.2 s), Update timing, Ease (linear)
//   TransformSwitchEffect       InitialValue, Apply(target, onComplete)
//   DoLocalMoveTransformEffect  moves the local position by _delta (from where it is, or from InitialValue)
//   DoScaleTransformEffect      scales from InitialValue by _delta
#pragma once

#include <functional>

#include "engine/anim/Tween.h"
#include "engine/core/Transform.h"

namespace game {

struct ExtendedTweenParameters : public engine::Reflectable {
    SS_CLASS(ExtendedTweenParameters, engine::Reflectable)
    SS_FIELDS(Duration, Update, Ease)
    float Duration = 0.2f;
    engine::TweenUpdate Update = engine::TweenUpdate::Normal;
    engine::Ease Ease = engine::Ease::Linear;
};

class TransformSwitchEffect : public engine::Reflectable {
  public:
    SS_CLASS(TransformSwitchEffect, engine::Reflectable)
    SS_FIELDS(InitialValue)
    engine::Vector3 InitialValue{0, 0, 0};
    virtual void Apply(engine::Transform* target, std::function<void()> onComplete) = 0;
};

class DoLocalMoveTransformEffect : public TransformSwitchEffect {
  public:
    SS_CLASS(DoLocalMoveTransformEffect, TransformSwitchEffect)
    SS_FIELDS(_delta, _useLocal, _tweenParameters)
    engine::Vector3 _delta{0, 0.5f, 0};
    bool _useLocal = true;
    ExtendedTweenParameters _tweenParameters;
    void Apply(engine::Transform* target, std::function<void()> onComplete) override;
};

class DoScaleTransformEffect : public TransformSwitchEffect {
  public:
    SS_CLASS(DoScaleTransformEffect, TransformSwitchEffect)
    SS_FIELDS(_delta, _useLocal, _tweenParameters)
    engine::Vector3 _delta{1, 1, 1};
    bool _useLocal = true;
    ExtendedTweenParameters _tweenParameters;
    void Apply(engine::Transform* target, std::function<void()> onComplete) override;
};

}  // namespace game
