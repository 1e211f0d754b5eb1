/*
 * Registers the bot player, the two test arenas' directors and, through RegisterConsoleTypes, the
 * console's types with the engine in one call.
 */
#include "engine/core/Reflection.h"
#include "game/devtools/ArenaStarter.h"
#include "game/devtools/BotPlayer.h"
#include "game/devtools/CombatArenaDirector.h"
#include "game/devtools/ConsoleSpawner.h"

namespace game {

void RegisterDevtoolsTypes() {
    engine::RegisterType<BotPlayer>();
    // The test arenas' directors (assets/Scenes/CombatArena, GameplayArena).
    engine::RegisterType<CombatArenaDirector>();
    engine::RegisterType<ArenaStarter>();
    RegisterConsoleTypes();
}

}  // namespace game
