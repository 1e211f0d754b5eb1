/*
 * Keeps the first MainHandler's object across scene loads and destroys the whole object of another
 * one created while the first is alive.
 */
#include "game/core/config/MainHandler.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace game {

void MainHandler::WhenCreated() {
    MainHandler* current = _instance.Get();
    if (!current) {
        _instance.Reset(this);
        engine::SceneLoader::KeepAcrossLoads(GetSceneObject());
    } else if (current != this) {
        engine::Object::Destroy(GetSceneObject());
    }
}

}  // namespace game
