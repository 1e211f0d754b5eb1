// SeriesAction: fires each of its actions in order.
#pragma once

#include <vector>

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class SeriesAction : public ActionBase {
  public:
    SS_CLASS(SeriesAction, ActionBase)
    SS_FIELDS(_actions)
    std::vector<engine::Ref<ActionBase>>& Actions() { return _actions; }
    void Fire() override {
        // A copy: an action may change the list (or destroy this component) while it runs.
        std::vector<engine::Ref<ActionBase>> actions = _actions;
        for (const auto& a : actions) FireIfSet(a);
    }

  private:
    std::vector<engine::Ref<ActionBase>> _actions;
};

}  // namespace game
