// QueueAnimationAction: cross-fades a legacy animation to a clip once the current one ends.
#pragma once

#include <string>

#include "engine/anim/Animation.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class QueueAnimationAction : public ActionBase {
  public:
    SS_CLASS(QueueAnimationAction, ActionBase)
    SS_FIELDS(_animation, _animationName)
    void Setup(engine::Animation* a, std::string name) {
        _animation.Reset(a);
        _animationName = std::move(name);
    }
    void Fire() override {
        if (engine::Animation* a = _animation.Get()) a->CrossFadeQueued(_animationName);
    }

  private:
    engine::Ref<engine::Animation> _animation;
    std::string _animationName;
};

}  // namespace game
