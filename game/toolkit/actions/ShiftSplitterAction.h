// ShiftSplitterAction: fires _shiftAction while a shift key is held, otherwise _standardAction.
#pragma once

#include "engine/input/Input.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class ShiftSplitterAction : public ActionBase {
  public:
    SS_CLASS(ShiftSplitterAction, ActionBase)
    SS_FIELDS(_shiftAction, _standardAction)
    void Setup(ActionBase* shift, ActionBase* standard) {
        _shiftAction.Reset(shift);
        _standardAction.Reset(standard);
    }
    void Fire() override {
        // The keys are read at the moment of firing, and either shift key is enough. Pressing or
        // releasing shift afterwards changes nothing for this firing.
        bool shift = engine::Input::GetKey(engine::KeyCode::LeftShift) ||
                     engine::Input::GetKey(engine::KeyCode::RightShift);
        // One action is chosen, with no fallback: if the chosen one is unset, nothing fires even
        // when the other is set.
        FireIfSet(shift ? _shiftAction : _standardAction);
    }

  private:
    engine::Ref<ActionBase> _shiftAction;
    engine::Ref<ActionBase> _standardAction;
};

}  // namespace game
