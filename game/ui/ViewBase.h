// Value views: interface pieces that show a fraction (0..1) or a value against a limit.
//
// Index
//   ViewBase               Root (shows and hides the view); Enable / Disable only when needed
//   FloatView              SetValue (normalise, show, notify), Clear, Events._onValueChanged
//   DirectionalFloatView   _invertDirection (shows 1 - value), ChangeDirection
#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/SceneObject.h"
#include "game/toolkit/roots/RootProvider.h"

namespace game {

class ViewBase : public engine::Behaviour {
  public:
    SS_CLASS(ViewBase, engine::Behaviour)
    SS_FIELDS(Root)
    SS_METHODS(Enable, Disable)

    engine::Poly<RootProvider> Root;

    void Enable() {
        if (Root) Root->TryEnable();
    }
    void Disable() {
        if (Root) Root->TryDisable();
    }
};

class FloatView : public ViewBase {
  public:
    struct FloatViewEvents : public engine::Reflectable {
        SS_CLASS(FloatViewEvents, engine::Reflectable)
        SS_FIELDS(_onValueChanged)
        engine::CallbackList<float> _onValueChanged;
    };
    SS_CLASS(FloatView, ViewBase)
    SS_FIELDS(Events)
    SS_METHODS(SetValue, Clear)

    FloatViewEvents Events;

    virtual void SetValue(float value) {
        float n = NormalizeValue(value);
        InternalSetValue(n);
        OnValueChanged(n);
    }
    virtual void Clear() { SetValue(0.0f); }
    virtual void InternalSetValue(float value) = 0;
    virtual void OnValueChanged(float value) { Events._onValueChanged.Invoke(value); }
    virtual float NormalizeValue(float value) { return engine::Mathf::Clamp01(value); }
};

class DirectionalFloatView : public FloatView {
  public:
    SS_CLASS(DirectionalFloatView, FloatView)
    SS_FIELDS(_invertDirection)
    SS_METHODS(ChangeDirection)

    bool InvertDirection() const { return _invertDirection; }
    void SetInvertDirection(bool v) { _invertDirection = v; }
    void ChangeDirection() { _invertDirection = !_invertDirection; }
    float NormalizeValue(float value) override {
        if (_invertDirection) value = 1.0f - value;
        return engine::Mathf::Clamp01(value);
    }

  private:
    bool _invertDirection = false;
};

}  // namespace game
