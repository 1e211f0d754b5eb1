// AnimationSystem: the engine subsystem that advances every enabled Animator and Animation in the
// animate phase of each frame (after routines, before the late update). AnimModule: registration.
//
// Index
//   AnimationSystem::Install   adds the animation and tween subsystems to the engine (once)
//   RegisterAnimTypes          clips, controllers, animators, state behaviours
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class AnimationSystem : public Subsystem {
  public:
    static AnimationSystem& Instance();
    // Adds this system and the TweenSystem to the engine (safe to call again).
    static void Install();
    const char* Name() const override { return "Animation"; }
    void OnAnimate(float dt) override;
};

void RegisterAnimTypes();

}  // namespace engine
