// SetActiveAction: switches a scene object on or off.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class SetActiveAction : public ActionBase {
  public:
    SS_CLASS(SetActiveAction, ActionBase)
    SS_FIELDS(_sceneObject, _value)
    void Setup(engine::SceneObject* go, bool value) {
        _sceneObject.Reset(go);
        _value = value;
    }
    // Applies the stored _value instead of flipping the current state, so firing twice gives the
    // same result as firing once. An unset or destroyed target is skipped.
    void Fire() override {
        if (engine::SceneObject* go = _sceneObject.Get()) go->SetActive(_value);
    }

  private:
    engine::Ref<engine::SceneObject> _sceneObject;
    bool _value = true;
};

}  // namespace game
