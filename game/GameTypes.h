// Registration of every reflected type of the engine and the game (the app and the integration
// tests start from the same list).
#pragma once

namespace game {
void RegisterAllTypes();
}
