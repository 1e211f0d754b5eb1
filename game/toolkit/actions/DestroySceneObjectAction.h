// DestroySceneObjectAction: destroys one scene object.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class DestroySceneObjectAction : public ActionBase {
  public:
    SS_CLASS(DestroySceneObjectAction, ActionBase)
    SS_FIELDS(_gameObject)
    void SetTarget(engine::GameObject* go) { _gameObject.Reset(go); }
    void Fire() override {
        if (engine::GameObject* go = _gameObject.Get()) engine::Object::Destroy(go);
    }

  private:
    engine::Ref<engine::GameObject> _gameObject;
};

}  // namespace game
