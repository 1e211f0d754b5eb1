// Start-up and shut-down of the engine modules and the game, in dependency order.
#pragma once

#include "AppOptions.h"

namespace engine {
class Window;
}

namespace app {

// Enters every reflected type of the engine and the game into the registry.
void RegisterAllTypes();
// Opens the services (store, audio, renderer, physics...) and adds their subsystems to the engine.
// `window` is null in headless runs.
bool StartModules(const AppOptions& options, engine::Window* window);
// Writes a PNG of the frame just rendered; false (logged) when there is no GL frame.
bool SaveScreenshot(const std::string& file);
void StopModules();

}  // namespace app
