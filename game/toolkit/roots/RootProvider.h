// Roots show and hide an object or an interface panel, at once or through an effect, and report when
// the effect has finished. Popups open and close through one.
//
// Index
//   RootProvider      IsActive, Root, Enable / Disable (onComplete), TryEnable / TryDisable (only when
//                     needed), ForceEnable, DisableInstantly, Reset (editor fill from an object)
//   TransformRoot     a transform with optional activation / deactivation effects
//   CanvasGroupRoot   fades a transparency group in and out over _animationDuration
//   AnimatorRoot      plays the "Open" / "Close" animator states; a trigger provider reports the ends
//   RootBehavior      a component holding a root (a TransformRoot by default)
#pragma once

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "game/toolkit/roots/TransformSwitchEffect.h"
#include "game/toolkit/roots/TriggerProvider.h"

namespace game {

using RootCallback = std::function<void()>;

class RootProvider : public engine::Reflectable {
  public:
    SS_CLASS(RootProvider, engine::Reflectable)
    SS_FIELDS()

    virtual bool IsActive() const = 0;
    virtual engine::SceneObject* Root() const = 0;
    virtual void Enable(RootCallback onComplete) = 0;
    virtual void Disable(RootCallback onComplete) = 0;
    virtual void Reset(engine::SceneObject* parent) { (void)parent; }

    void TryEnable(RootCallback onComplete) {
        if (!IsActive()) Enable(std::move(onComplete));
    }
    void TryDisable(RootCallback onComplete) {
        if (IsActive()) Disable(std::move(onComplete));
    }
    void TryEnable() { TryEnable(nullptr); }
    void TryDisable() { TryDisable(nullptr); }
    void ForceEnable(RootCallback onComplete = nullptr) { Enable(std::move(onComplete)); }
    void DisableInstantly() {
        if (engine::SceneObject* r = Root()) r->SetActive(false);
    }
};

class TransformRoot : public RootProvider {
  public:
    SS_CLASS(TransformRoot, RootProvider)
    SS_FIELDS(_root, _activationEffect, _deactivationEffect)
    engine::Ref<engine::Transform> _root;
    engine::Poly<TransformSwitchEffect> _activationEffect;
    engine::Poly<TransformSwitchEffect> _deactivationEffect;

    bool IsActive() const override;
    engine::SceneObject* Root() const override;
    void Enable(RootCallback onComplete) override;
    void Disable(RootCallback onComplete) override;
    void Reset(engine::SceneObject* parent) override;
};

class CanvasGroupRoot : public RootProvider {
  public:
    SS_CLASS(CanvasGroupRoot, RootProvider)
    SS_FIELDS(_canvasGroup, _animationDuration)
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    float _animationDuration = 0.2f;

    bool IsActive() const override;
    engine::SceneObject* Root() const override;
    void Enable(RootCallback onComplete) override;
    void Disable(RootCallback onComplete) override;
    void Reset(engine::SceneObject* parent) override;
};

struct AnimationKeys : public engine::Reflectable {
    SS_CLASS(AnimationKeys, engine::Reflectable)
    SS_FIELDS(EnableKey, DisableKey)
    std::string EnableKey = "Open";
    std::string DisableKey = "Close";
};

class AnimatorRoot : public RootProvider {
  public:
    SS_CLASS(AnimatorRoot, RootProvider)
    SS_FIELDS(_subRoot, _animator, _triggerProvider, _keys)
    engine::Ref<engine::SceneObject> _subRoot;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<TriggerProvider> _triggerProvider;
    AnimationKeys _keys;

    bool IsActive() const override;
    engine::SceneObject* Root() const override { return _subRoot.Get(); }
    void Enable(RootCallback onComplete) override;
    void Disable(RootCallback onComplete) override;
    void Reset(engine::SceneObject* parent) override;
};

class RootBehavior : public engine::Behaviour {
  public:
    SS_CLASS(RootBehavior, engine::Behaviour)
    SS_FIELDS(_root)
    SS_METHODS(Enable, Disable, DisableInstantly)

    RootBehavior() { _root.Emplace<TransformRoot>(); }
    RootProvider* GetRoot() const { return _root.Get(); }
    bool IsActive() const { return _root && _root->IsActive(); }
    void Enable() {
        if (_root) _root->TryEnable();
    }
    void Disable() {
        if (_root) _root->TryDisable();
    }
    void DisableInstantly() {
        if (_root) _root->DisableInstantly();
    }
    // Replaces the root; a missing one is refused with "Root is null!".
    void ChangeType(engine::Poly<RootProvider> newRoot);
    void Reset() {
        if (_root) _root->Reset(GetSceneObject());
    }

  private:
    engine::Poly<RootProvider> _root;
};

}  // namespace game
