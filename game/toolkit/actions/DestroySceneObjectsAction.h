// DestroySceneObjectsAction: destroys each of a list of scene objects.
#pragma once

#include <vector>

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class DestroySceneObjectsAction : public ActionBase {
  public:
    SS_CLASS(DestroySceneObjectsAction, ActionBase)
    SS_FIELDS(_sceneObjects)
    std::vector<engine::Ref<engine::SceneObject>>& Targets() { return _sceneObjects; }
    void Fire() override {
        // The refs stay in the list after firing. The null test lets a later Fire pass over
        // objects already gone, and over entries that were never set.
        for (const auto& r : _sceneObjects)
            if (engine::SceneObject* go = r.Get()) engine::Object::Destroy(go);
    }

  private:
    std::vector<engine::Ref<engine::SceneObject>> _sceneObjects;
};

}  // namespace game
