// DestroySceneObjectAction: destroys one scene object.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class DestroySceneObjectAction : public ActionBase {
  public:
    SS_CLASS(DestroySceneObjectAction, ActionBase)
    SS_FIELDS(_sceneObject)
    void SetTarget(engine::SceneObject* go) { _sceneObject.Reset(go); }
    void Fire() override {
        // Get gives null for a target that is unset or already destroyed, so firing again once the
        // object is gone does nothing.
        if (engine::SceneObject* go = _sceneObject.Get()) engine::Object::Destroy(go);
    }

  private:
    engine::Ref<engine::SceneObject> _sceneObject;
};

}  // namespace game
