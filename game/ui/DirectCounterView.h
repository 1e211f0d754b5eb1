// DirectCounterView: shows the value in decimal at once (no prefix or postfix).
#pragma once

#include "engine/ui/Text.h"
#include "game/ui/CounterViewBase.h"

namespace game {

class DirectCounterView : public CounterViewBase {
  public:
    SS_CLASS(DirectCounterView, CounterViewBase)
    SS_FIELDS(_target)
    void SetTarget(engine::Text* t) { _target.Reset(t); }
    void UpdateValue(int value) override { Show(value); }
    void UpdateValueInstantly(int value) override { Show(value); }

  private:
    void Show(int value) {
        if (engine::Text* t = _target.Get()) t->SetText(std::to_string(value));
    }
    engine::Ref<engine::Text> _target;
};

}  // namespace game
