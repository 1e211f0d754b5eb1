/*
 * Ends one-shot effects by handing their objects to SpellObjectPool, and restarts the animators of
 * reused ones.
 */
#include "game/combat/EffectLifetime.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/combat/SpellWeapon.h"

namespace game {

void EffectLifetime::WhenEnabled() {
    // Set on each enable, so a reused object gets its full time: enabled at 12 s with a lifetime
    // of 1.5, it is released in the first frame at or after 13.5 s.
    _endsAt = engine::Time::TimeSinceStart() + _lifetime;
}

void EffectLifetime::EachFrame() {
    if (engine::Time::TimeSinceStart() >= _endsAt) SpellObjectPool::Release(GetSceneObject());
}

void RestartEffectAnimation(engine::SceneObject* effect) {
    auto* a = effect ? effect->GetComponent<engine::Animator>() : nullptr;
    engine::AnimatorController* c = a ? a->Controller() : nullptr;
    // A null effect, a missing animator and a missing controller all end here.
    if (!c) return;
    for (size_t l = 0; l < c->Layers().size(); ++l)
        if (!c->Layers()[l].defaultState.empty())
            a->Play(c->Layers()[l].defaultState, static_cast<int>(l), 0.0f);
}

void StateExitRelease::OnStateExit(engine::Animator& animator, int) {
    if (engine::SceneObject* go = animator.GetSceneObject()) SpellObjectPool::Release(go);
}

}  // namespace game
