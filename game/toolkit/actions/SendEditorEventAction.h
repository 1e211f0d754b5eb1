// SendEditorEventAction: runs its editor-bound reaction list.
#pragma once

#include "engine/core/CallbackList.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class SendEditorEventAction : public ActionBase {
  public:
    SS_CLASS(SendEditorEventAction, ActionBase)
    SS_FIELDS(_onFire)
    engine::CallbackList<>& OnFire() { return _onFire; }
    // The reactions receive no arguments. Code can reach the same list through OnFire, so
    // reactions bound in the editor and in code run together.
    void Fire() override { _onFire.Invoke(); }

  private:
    engine::CallbackList<> _onFire;
};

}  // namespace game
