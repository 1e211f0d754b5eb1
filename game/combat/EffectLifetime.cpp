#include "game/combat/EffectLifetime.h"

#include "engine/core/SceneObject.h"

namespace game {

void EffectLifetime::WhenCreated() {
    engine::Object::Destroy(GetSceneObject(), _lifetime);
}

}  // namespace game
