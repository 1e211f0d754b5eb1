// RandomSampleAction: fires one of its actions, chosen uniformly at random.
#pragma once

#include <vector>

#include "engine/core/Time.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class RandomSampleAction : public ActionBase {
  public:
    SS_CLASS(RandomSampleAction, ActionBase)
    SS_FIELDS(_actions)
    std::vector<engine::Ref<ActionBase>>& Actions() { return _actions; }
    void Fire() override {
        if (_actions.empty()) return;
        FireIfSet(_actions[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_actions.size())))]);
    }

  private:
    std::vector<engine::Ref<ActionBase>> _actions;
};

}  // namespace game
