// Registration of the game flow's types: the game loop, levels, start-up, screens and popups,
// visual variants and the level currency.
#pragma once

namespace game {
void RegisterFlowTypes();
}
