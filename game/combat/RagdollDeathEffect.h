// RagdollDeathEffect: removes a corpse once its ragdoll has come to rest: switches the ragdoll
// off, sinks the body out of sight and then reports the end.
#pragma once

#include <functional>

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/combat/AIConfig.h"
#include "game/combat/Ragdoll.h"

namespace game {

class RagdollDeathEffect : public engine::Behaviour {
  public:
    SS_CLASS(RagdollDeathEffect, engine::Behaviour)
    SS_FIELDS()

    // Replaces the end callback (earlier subscribers are dropped) and starts the effect; a
    // ragdoll already at rest switches off and starts sinking at once.
    void Activate(Ragdoll* ragdoll, std::function<void()> onEnd);
    engine::Event<> EffectEnd;
    // Seconds a corpse may take to come to rest before it sinks anyway.
    static constexpr float kMaxRestWait = 5.0f;
    bool IsSinking() const { return _sinking; }

  private:
    engine::Routine DeathRoutine();
    void StartSinking();

    engine::Ref<Ragdoll> _ragdoll;
    engine::Ref<AIConfig> _aiConfig;
    engine::Delegate<void()> _endCallback;
    engine::TweenHandle _sinkTween;
    bool _sinking = false;
};

// An empty marker component kept for templates that tag their death effect object.
class DeathEffect : public engine::Behaviour {
  public:
    SS_CLASS(DeathEffect, engine::Behaviour)
    SS_FIELDS()
};

}  // namespace game
