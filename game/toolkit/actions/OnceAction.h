// OnceAction: fires its action the first time only.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class OnceAction : public ActionBase {
  public:
    SS_CLASS(OnceAction, ActionBase)
    SS_FIELDS(_action, IsUsed)
    bool IsUsed = false;
    void SetAction(ActionBase* a) { _action.Reset(a); }
    void Fire() override {
        if (IsUsed) return;
        IsUsed = true;  // first, so that a re-entrant Fire from the action does nothing
        FireIfSet(_action);
    }

  private:
    engine::Ref<ActionBase> _action;
};

}  // namespace game
