/*
 * Starts a tween on a transform's local position or scale and hands the caller's callback to the
 * tween's completion. With no target the callback runs at once, so a waiting root still finishes.
 */
#include "game/toolkit/roots/TransformSwitchEffect.h"

namespace game {

namespace {
void Finish(engine::TweenHandle h, const ExtendedTweenParameters& p, std::function<void()> onComplete) {
    h.SetEase(p.Ease).SetUpdate(p.Update);
    if (onComplete) h.OnComplete(std::move(onComplete));
}
}  // namespace

void DoLocalMoveTransformEffect::Apply(engine::Transform* target, std::function<void()> onComplete) {
    if (!target) {
        if (onComplete) onComplete();
        return;
    }
    engine::Tween::Kill(target);
    // Read after Kill, so a stopped tween cannot shift it further. With the default _delta, a
    // local y of 2 moves to 2.5.
    engine::Vector3 start = _useLocal ? target->LocalPosition() : InitialValue;
    Finish(engine::Tween::LocalMove(target, start + _delta, _tweenParameters.Duration), _tweenParameters,
           std::move(onComplete));
}

void DoScaleTransformEffect::Apply(engine::Transform* target, std::function<void()> onComplete) {
    if (!target) {
        if (onComplete) onComplete();
        return;
    }
    // With the defaults the object snaps to scale 0 and grows to 1.
    target->SetLocalScale(InitialValue);
    engine::Vector3 start = _useLocal ? target->LocalScale() : InitialValue;
    engine::Tween::Kill(target);
    Finish(engine::Tween::Scale(target, start + _delta, _tweenParameters.Duration), _tweenParameters,
           std::move(onComplete));
}

}  // namespace game
