// Trigger providers tell an animated root when its show or hide animation started and ended.
//
// Index
//   TriggerProvider            Init(onStarted, onCompleted) (InvokeAtTime comes from ExtendedMonoBehavior)
//   AnimationTriggerProvider   starts at once; OnStarted / OnCompleted (animation events) end it
//   DelayTriggerProvider       starts at once and completes _delay seconds later
#pragma once

#include <functional>
#include <vector>

#include "game/core/config/ExtendedMonoBehavior.h"

namespace game {

class TriggerProvider : public ExtendedMonoBehavior {
  public:
    SS_CLASS(TriggerProvider, ExtendedMonoBehavior)
    SS_FIELDS()
    virtual void Init(std::function<void()> onStarted, std::function<void()> onCompleted) = 0;
};

class AnimationTriggerProvider : public TriggerProvider {
  public:
    SS_CLASS(AnimationTriggerProvider, TriggerProvider)
    SS_FIELDS()
    SS_METHODS(OnStarted, OnCompleted)
    void Init(std::function<void()> onStarted, std::function<void()> onCompleted) override;
    void OnStarted();
    void OnCompleted();

  private:
    std::function<void()> _onStarted, _onCompleted;
};

class DelayTriggerProvider : public TriggerProvider {
  public:
    SS_CLASS(DelayTriggerProvider, TriggerProvider)
    SS_FIELDS(_delay)
    void SetDelay(float d) { _delay = d; }
    void Init(std::function<void()> onStarted, std::function<void()> onCompleted) override;

  private:
    float _delay = 0.2f;
};

}  // namespace game
