// Registers the reflected types of the game's core framework (bus components, event assets,
// value assets, pools, MainHandler) so scenes and assets can name them in "$type".
#pragma once

namespace game {
void RegisterCoreGameTypes();
}
