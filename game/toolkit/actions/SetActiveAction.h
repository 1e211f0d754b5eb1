// SetActiveAction: switches a scene object on or off.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class SetActiveAction : public ActionBase {
  public:
    SS_CLASS(SetActiveAction, ActionBase)
    SS_FIELDS(_gameObject, _value)
    void Setup(engine::GameObject* go, bool value) {
        _gameObject.Reset(go);
        _value = value;
    }
    void Fire() override {
        if (engine::GameObject* go = _gameObject.Get()) go->SetActive(_value);
    }

  private:
    engine::Ref<engine::GameObject> _gameObject;
    bool _value = true;
};

}  // namespace game
