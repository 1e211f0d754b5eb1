// CallbackAction: calls the callback given to Init.
#pragma once

#include <functional>

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class CallbackAction : public ActionBase {
  public:
    SS_CLASS(CallbackAction, ActionBase)
    SS_FIELDS()

    void Init(std::function<void()> callback) { _callback = std::move(callback); }
    void Fire() override {
        if (_callback) _callback();
    }

  private:
    std::function<void()> _callback;
};

}  // namespace game
