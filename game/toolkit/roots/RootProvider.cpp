/*
 * Shows and hides scene objects in three ways: an optional transform effect, a fade of a canvas
 * group, or an animator state timed by a trigger provider. Showing switches the object on before
 * its effect starts, and hiding leaves it on until the effect reports its end, so the effect has
 * something visible to act on. Callbacks hold references that are looked up again when they run,
 * because the object may be gone by then.
 */
#include "game/toolkit/roots/RootProvider.h"

#include <stdexcept>

#include "engine/anim/Tween.h"

namespace game {

// TransformRoot ------------------------------------------------------------------------------------
bool TransformRoot::IsActive() const {
    engine::SceneObject* r = Root();
    return r && r->ActiveSelf();
}

engine::SceneObject* TransformRoot::Root() const {
    engine::Transform* t = _root.Get();
    return t ? t->GetSceneObject() : nullptr;
}

void TransformRoot::Enable(RootCallback onComplete) {
    engine::SceneObject* r = Root();
    if (r) r->SetActive(true);
    // The effect takes over the callback and runs it when its tween ends. With no effect or no
    // object, the callback runs before this call returns.
    if (_activationEffect && r) {
        _activationEffect->Apply(r->GetTransform(), std::move(onComplete));
    } else if (onComplete) {
        onComplete();
    }
}

void TransformRoot::Disable(RootCallback onComplete) {
    engine::SceneObject* r = Root();
    if (_deactivationEffect && r) {
        engine::Ref<engine::SceneObject> target(r);
        _deactivationEffect->Apply(r->GetTransform(), [target, onComplete = std::move(onComplete)] {
            // The callback comes before the switch-off here, so it still finds the object active.
            // CanvasGroupRoot and AnimatorRoot do it the other way round.
            if (onComplete) onComplete();
            if (engine::SceneObject* g = target.Get()) g->SetActive(false);
        });
        return;
    }
    if (onComplete) onComplete();
    if (r) r->SetActive(false);
}

void TransformRoot::Reset(engine::SceneObject* parent) {
    // Fills an empty reference and leaves an assigned one alone.
    if (parent && !_root) _root.Reset(parent->GetTransform());
}

// CanvasGroupRoot ----------------------------------------------------------------------------------
bool CanvasGroupRoot::IsActive() const {
    engine::SceneObject* r = Root();
    return r && r->ActiveSelf();
}

engine::SceneObject* CanvasGroupRoot::Root() const {
    engine::CanvasGroup* g = _canvasGroup.Get();
    return g ? g->GetSceneObject() : nullptr;
}

void CanvasGroupRoot::Enable(RootCallback onComplete) {
    engine::CanvasGroup* g = _canvasGroup.Get();
    if (!g) {
        if (onComplete) onComplete();
        return;
    }
    engine::Tween::Kill(g);  // a hide still fading would fight the show
    // A show starts from fully transparent even when it interrupts a hide: a panel caught at alpha
    // 0.6 drops to 0 and then fades up to 1. Setting this before SetActive avoids a flash at the
    // old alpha.
    g->SetAlpha(0.0f);
    g->GetSceneObject()->SetActive(true);
    engine::Ref<engine::CanvasGroup> ref(g);
    engine::Tween::Fade(g, 1.0f, _animationDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([ref, onComplete] {
            if (engine::CanvasGroup* cg = ref.Get()) {
                cg->SetAlpha(1.0f);
                cg->GetSceneObject()->SetActive(true);
            }
            if (onComplete) onComplete();
        });
}

void CanvasGroupRoot::Disable(RootCallback onComplete) {
    engine::CanvasGroup* g = _canvasGroup.Get();
    if (!g) {
        if (onComplete) onComplete();
        return;
    }
    // A show still running would keep raising the alpha, and its completion would switch the
    // object back on.
    engine::Tween::Kill(g);
    engine::Ref<engine::CanvasGroup> ref(g);
    engine::Tween::Fade(g, 0.0f, _animationDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([ref, onComplete] {
            if (engine::CanvasGroup* cg = ref.Get()) cg->GetSceneObject()->SetActive(false);
            if (onComplete) onComplete();
        });
}

void CanvasGroupRoot::Reset(engine::SceneObject* parent) {
    if (parent && !_canvasGroup) _canvasGroup.Reset(parent->GetComponent<engine::CanvasGroup>());
}

// AnimatorRoot -------------------------------------------------------------------------------------
bool AnimatorRoot::IsActive() const {
    engine::SceneObject* r = _subRoot.Get();
    // Counts the parents too, unlike the other two roots: under an inactive parent this reads as
    // inactive, so TryDisable does nothing.
    return r && r->ActiveInHierarchy();
}

void AnimatorRoot::Enable(RootCallback onComplete) {
    // Must come before Init: a DelayTriggerProvider sitting under this object would otherwise be
    // inactive and complete at once instead of waiting.
    if (engine::SceneObject* r = _subRoot.Get()) r->SetActive(true);
    engine::Ref<engine::Animator> animator = _animator;
    std::string key = _keys.EnableKey;
    // Captures copies rather than this, so a provider may keep the function after ChangeType has
    // replaced the root.
    auto start = [animator, key] {
        if (engine::Animator* a = animator.Get()) a->Play(key, 0, 0.0f);
    };
    if (TriggerProvider* p = _triggerProvider.Get()) {
        p->Init(start, std::move(onComplete));
    } else {
        start();
        if (onComplete) onComplete();
    }
}

void AnimatorRoot::Disable(RootCallback onComplete) {
    engine::Ref<engine::Animator> animator = _animator;
    engine::Ref<engine::SceneObject> root = _subRoot;
    std::string key = _keys.DisableKey;
    auto start = [animator, key] {
        if (engine::Animator* a = animator.Get()) a->Play(key, 0, 0.0f);
    };
    // Switches the object off first, so the callback already finds it hidden.
    auto done = [root, onComplete = std::move(onComplete)] {
        if (engine::SceneObject* r = root.Get()) r->SetActive(false);
        if (onComplete) onComplete();
    };
    if (TriggerProvider* p = _triggerProvider.Get()) {
        p->Init(start, done);
    } else {
        // With no provider nothing waits for the close state: the object goes off in this same
        // call, so a provider is needed for the animation to be seen.
        start();
        done();
    }
}

void AnimatorRoot::Reset(engine::SceneObject* parent) {
    if (!parent) return;
    if (!_subRoot) _subRoot.Reset(parent);
    if (!_animator) _animator.Reset(parent->GetComponentInChildren<engine::Animator>(true));
    if (!_triggerProvider) _triggerProvider.Reset(parent->GetComponentInChildren<TriggerProvider>(true));
}

// RootBehavior -------------------------------------------------------------------------------------
void RootBehavior::ChangeType(engine::Poly<RootProvider> newRoot) {
    // Checked before the move, so a refused call leaves the current root in place.
    if (!newRoot) throw std::invalid_argument("Root is null!");
    _root = std::move(newRoot);
}

}  // namespace game
