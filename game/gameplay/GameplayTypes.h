// Registers the reflected types of the suction gameplay and of the game state and player root.
#pragma once

namespace game {
void RegisterGameplayTypes();
}
