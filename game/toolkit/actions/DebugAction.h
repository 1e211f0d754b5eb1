// DebugAction: writes a log line naming its object when fired.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class DebugAction : public ActionBase {
  public:
    SS_CLASS(DebugAction, ActionBase)
    SS_FIELDS()
    void Fire() override {
        SS_LOG_INFO("Action is firing on {}", GetSceneObject() ? GetSceneObject()->Name() : "");
    }
};

}  // namespace game
