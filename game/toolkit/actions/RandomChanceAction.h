// RandomChanceAction: fires its action with a chance of PercentageChance in 100.
#pragma once

#include "engine/core/Time.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class RandomChanceAction : public ActionBase {
  public:
    SS_CLASS(RandomChanceAction, ActionBase)
    SS_FIELDS(PercentageChance, _action)
    int PercentageChance = 50;
    void SetAction(ActionBase* a) { _action.Reset(a); }
    void Fire() override {
        if (engine::Random::Range(0, 100) < PercentageChance) FireIfSet(_action);
    }

  private:
    engine::Ref<ActionBase> _action;
};

}  // namespace game
