// AnimationSystem: the engine subsystem that advances every enabled Animator and Animation in the
// animate phase of each frame (after routines, before the late update). AnimModule: registration.
//
// Index
//   RegisterAnimTypes          clips, controllers, animators, state behaviours
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class AnimationSystem : public Subsystem {
  public:
    static AnimationSystem& Instance();
    const char* Name() const override { return "Animation"; }
    void OnAnimate(float dt) override;
};

void RegisterAnimTypes();

}  // namespace engine
