// RangeView: a current value against a limit; RangeTextView shows "3/5".
#pragma once

#include <fmt/format.h>

#include <string>

#include "engine/ui/Text.h"
#include "game/ui/ViewBase.h"

namespace game {

// Splits an update into drawing and notifying: SetValues hands the pair to SetValuesInternal,
// which the text subclass turns into a string, and raises the callbacks afterwards, so listeners
// run once the new text is set.
class RangeView : public ViewBase {
  public:
    struct RangeViewEvents : public engine::Reflectable {
        SS_CLASS(RangeViewEvents, engine::Reflectable)
        SS_FIELDS(_onValueChanged, _onLimitReached)
        engine::CallbackList<> _onValueChanged;
        engine::CallbackList<> _onLimitReached;
    };
    SS_CLASS(RangeView, ViewBase)
    SS_FIELDS(_events)

    RangeViewEvents& Events() { return _events; }
    void SetValues(int current, int limit) {
        SetValuesInternal(current, limit);
        _events._onValueChanged.Invoke();
        // Raised on each call at or above the limit, not just on crossing it: 5 of 5 and then 6 of
        // 5 raise it twice.
        if (current >= limit) _events._onLimitReached.Invoke();
    }
    virtual void SetValuesInternal(int current, int limit) = 0;

  private:
    RangeViewEvents _events;
};

class RangeTextView : public RangeView {
  public:
    SS_CLASS(RangeTextView, RangeView)
    SS_FIELDS(_textComponent, _separator)
    void SetTextComponent(engine::Text* t) { _textComponent.Reset(t); }
    void SetValuesInternal(int current, int limit) override {
        // Without a text the drawing is skipped, yet SetValues still raises its callbacks.
        if (engine::Text* t = _textComponent.Get())
            t->SetText(fmt::format("{0}{1}{2}", current, _separator, limit));
    }

  private:
    engine::Ref<engine::Text> _textComponent;
    std::string _separator = "/";
};

}  // namespace game
