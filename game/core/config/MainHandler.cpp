#include "game/core/config/MainHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace game {

void MainHandler::Awake() {
    MainHandler* current = _instance.Get();
    if (!current) {
        _instance.Reset(this);
        engine::SceneManager::DontDestroyOnLoad(GetGameObject());
    } else if (current != this) {
        engine::Object::Destroy(GetGameObject());
    }
}

}  // namespace game
