// DelayedAction: fires its action _delay seconds after each Fire; destroying (or disabling) the
// component cancels the firings still waiting.
#pragma once

#include <vector>

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class DelayedAction : public ActionBase {
  public:
    SS_CLASS(DelayedAction, ActionBase)
    SS_FIELDS(_delay, _action)

    void SetDelay(float d) { _delay = d; }
    void SetAction(ActionBase* a) { _action.Reset(a); }
    void Fire() override;
    int PendingCount() const;

  private:
    engine::Routine FireLater(float delay);
    float _delay = 1.0f;
    engine::Ref<ActionBase> _action;
    std::vector<engine::RoutineHandle> _pending;
};

}  // namespace game
