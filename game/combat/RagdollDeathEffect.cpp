/*
 * Polls the speed of the ragdoll's centre body once per frame, then moves the corpse by a tween
 * and raises EffectEnd when that completes. Activate stores the references that the routine and
 * StartSinking read, so it has to come first.
 */
#include "game/combat/RagdollDeathEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void RagdollDeathEffect::Activate(Ragdoll* ragdoll, std::function<void()> onEnd) {
    _ragdoll = ragdoll;
    _aiConfig = AIConfig::Instance();
    EffectEnd.Clear();
    if (onEnd) {
        _endCallback = engine::Delegate<void()>::FromCallable(std::move(onEnd), this);
        EffectEnd.Add(_endCallback);
    }
    StartRoutine(DeathRoutine());
}

engine::Routine RagdollDeathEffect::DeathRoutine() {
    // A ragdoll caught jittering between bodies may never drop below the rest speed; give up
    // waiting after a while so that corpses never pile up.
    const double giveUpAt = engine::Time::TimeSinceStart() + kMaxRestWait;
    while (engine::Time::TimeSinceStart() < giveUpAt) {
        Ragdoll* ragdoll = _ragdoll.Get();
        engine::Rigidbody* center = ragdoll ? ragdoll->CenterBody() : nullptr;
        const AIConfig* config = _aiConfig.Get();
        const float minVelocity = config ? config->MINVelocity() : 0.1f;
        // Also ends the wait when the ragdoll or its centre body is missing.
        if (!center || glm::length(center->Velocity()) <= minVelocity) break;
        co_await engine::NextFrame();
    }
    StartSinking();
}

void RagdollDeathEffect::StartSinking() {
    // Kinematic bodies without gravity do not fall or fight the tween.
    if (Ragdoll* ragdoll = _ragdoll.Get()) ragdoll->SetIsActive(false);
    const AIConfig* config = _aiConfig.Get();
    const float dy = config ? config->DisposeYPoint() : 0.0f;
    const float duration = config ? config->DisposeTime() : 0.0f;
    engine::Transform* t = GetTransform();
    // The configured value is an offset, not a height: from local y 1 with -2 the goal is -1.
    const engine::Vector3 goal = t->LocalPosition() + engine::Vector3(0, dy, 0);
    _sinking = true;
    // The tween may complete after this component is gone, so the callback looks it up again.
    engine::Ref<RagdollDeathEffect> self(this);
    _sinkTween = engine::Tween::LocalMove(t, goal, duration).OnComplete([self] {
        if (RagdollDeathEffect* e = self.Get()) {
            e->_sinking = false;
            e->EffectEnd.Invoke();
        }
    });
}

}  // namespace game
