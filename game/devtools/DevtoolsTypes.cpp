#include "engine/core/Reflection.h"
#include "game/devtools/BotPlayer.h"
#include "game/devtools/LevelNavMeshBaker.h"

namespace game {

void RegisterDevtoolsTypes() {
    engine::RegisterType<BotPlayer>();
    engine::RegisterType<LevelNavMeshBaker>();
}

}  // namespace game
