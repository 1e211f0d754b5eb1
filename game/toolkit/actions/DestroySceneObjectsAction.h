// DestroySceneObjectsAction: destroys each of a list of scene objects.
#pragma once

#include <vector>

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class DestroySceneObjectsAction : public ActionBase {
  public:
    SS_CLASS(DestroySceneObjectsAction, ActionBase)
    SS_FIELDS(_gameObjects)
    std::vector<engine::Ref<engine::GameObject>>& Targets() { return _gameObjects; }
    void Fire() override {
        for (const auto& r : _gameObjects)
            if (engine::GameObject* go = r.Get()) engine::Object::Destroy(go);
    }

  private:
    std::vector<engine::Ref<engine::GameObject>> _gameObjects;
};

}  // namespace game
