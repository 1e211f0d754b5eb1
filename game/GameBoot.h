// The game's start-up: every type of the engine and the game registered, the engine booted (one
// table of subsystems for the executable, the tests and the benchmarks) and the game's own
// services plugged in. Shutdown undoes all of it, so a process may boot again.
#pragma once

#include "engine/app/Boot.h"

namespace game {

bool Boot(engine::BootOptions options);
void Shutdown();

}  // namespace game
