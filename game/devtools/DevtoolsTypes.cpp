#include "engine/core/Reflection.h"
#include "game/devtools/BotPlayer.h"

namespace game {

void RegisterDevtoolsTypes() {
    engine::RegisterType<BotPlayer>();
}

}  // namespace game
