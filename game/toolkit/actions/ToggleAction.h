// ToggleAction: flips IsToggled; fires _enabledAction when it was off before, _disabledAction when on.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class ToggleAction : public ActionBase {
  public:
    SS_CLASS(ToggleAction, ActionBase)
    SS_FIELDS(IsToggled, _enabledAction, _disabledAction)
    bool IsToggled = false;
    void Setup(ActionBase* enabled, ActionBase* disabled) {
        _enabledAction.Reset(enabled);
        _disabledAction.Reset(disabled);
    }
    void Fire() override {
        bool was = IsToggled;
        IsToggled = !IsToggled;
        FireIfSet(was ? _disabledAction : _enabledAction);
    }

  private:
    engine::Ref<ActionBase> _enabledAction;
    engine::Ref<ActionBase> _disabledAction;
};

}  // namespace game
