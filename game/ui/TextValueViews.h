// Text value views: a fraction as a percentage or as a plain number.
#pragma once

#include <fmt/format.h>

#include <string>

#include "engine/ui/Text.h"
#include "game/ui/ViewBase.h"

namespace game {

// The shortest text that reads back as the same number, with a dot for decimals whatever the locale.
inline std::string InvariantNumber(float v) {
    return fmt::format("{}", v);
}

class PercentageView : public FloatView {
  public:
    SS_CLASS(PercentageView, FloatView)
    SS_FIELDS(_textComponent, _postfix)
    void SetTextComponent(engine::Text* t) { _textComponent.Reset(t); }
    void InternalSetValue(float value) override {
        if (engine::Text* t = _textComponent.Get()) t->SetText(InvariantNumber(value * 100.0f) + _postfix);
    }

  private:
    engine::Ref<engine::Text> _textComponent;
    std::string _postfix = "%";
};

class FloatTextView : public FloatView {
  public:
    SS_CLASS(FloatTextView, FloatView)
    SS_FIELDS(_textComponent)
    void SetTextComponent(engine::Text* t) { _textComponent.Reset(t); }
    void InternalSetValue(float value) override {
        if (engine::Text* t = _textComponent.Get()) t->SetText(InvariantNumber(value));
    }

  private:
    engine::Ref<engine::Text> _textComponent;
};

}  // namespace game
