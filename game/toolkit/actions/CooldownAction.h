// CooldownAction: fires its action at most once per Delay seconds (scaled game time).
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class CooldownAction : public ActionBase {
  public:
    SS_CLASS(CooldownAction, ActionBase)
    SS_FIELDS(Delay, _action, IsInCooldown)
    SS_METHODS(Fire, ClearCooldown)

    float Delay = 1.0f;
    bool IsInCooldown = false;

    void SetAction(ActionBase* a) { _action.Reset(a); }
    void Fire() override;
    void ClearCooldown();
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    // Starts the routine that clears the cooldown when its time is up (when it can run).
    void ArmClear();
    engine::Routine EndCooldown(float delay);
    engine::Ref<ActionBase> _action;
    engine::RoutineHandle _pending;  // the running cooldown
    double _cooldownEnd = 0;         // scaled game time at which the cooldown ends
};

}  // namespace game
