#include "game/GameBoot.h"

#include "game/GameTypes.h"
#include "game/flow/LevelManager.h"

namespace game {

bool Boot(engine::BootOptions options) {
    RegisterAllTypes();
    const bool booted = engine::Boot(std::move(options));
    // Levels bake their navigation mesh from the static colliders of the loaded scenes.
    LevelManager::UseStaticCollidersForNavigation();
    return booted;
}

void Shutdown() {
    engine::Shutdown();
    LevelManager::UseStaticCollidersForNavigation(false);
}

}  // namespace game
