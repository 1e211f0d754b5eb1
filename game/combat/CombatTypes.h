#pragma once

namespace game {

// Enters the damage, enemy, body and effect types into the name registry.
void RegisterCombatTypes();

}  // namespace game
