// One-shot effects that go back to their pool once played (destroyed when not taken from one):
//   EffectLifetime     blood, sparks, an explosion: after a time, counted from each switch-on
//   StateExitRelease   an animated effect: when its animator's state exits
//   RestartEffectAnimation   a reused animated effect plays from its start
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "game/combat/NonNegative.h"

namespace game {

class EffectLifetime : public engine::Behaviour {
  public:
    SS_CLASS(EffectLifetime, engine::Behaviour)
    SS_FIELDS(_lifetime)

  protected:
    void WhenEnabled() override;
    void EachFrame() override;

  private:
    NonNegative<float> _lifetime{1.0f};
    double _endsAt = 0;
};

// An effect taken again from its pool: its animator plays every layer's default state from the start.
void RestartEffectAnimation(engine::SceneObject* effect);

class StateExitRelease : public engine::AnimatorStateBehaviour {
  public:
    SS_CLASS(StateExitRelease, engine::AnimatorStateBehaviour)
    SS_FIELDS()
    void OnStateExit(engine::Animator& animator, int layer) override;
};

}  // namespace game
