// Start-up and shut-down of the engine modules and the game, in dependency order.
#pragma once

#include <string>

#include "AppOptions.h"
#include "engine/core/Math.h"

namespace engine {
class Window;
struct EngineOptions;
}  // namespace engine

namespace app {

// The renderer's demo scene (--demo-scene), and the scene a run starts in without --scene.
inline constexpr const char* kDemoScene = "Demo";
inline constexpr const char* kGameStartScene = "Loader";  // the game starts in its loader scene
// The first scene of a run: the demo with --demo-scene, else --scene, else the game's start scene.
const std::string& StartScene(const AppOptions& options);

// Boots the engine and the game (store, renderer, every subsystem at its phase, audio) and loads the
// first scene; --list-saves only opens the store. `window` is null in headless runs, whose screen is
// `headlessScreen` pixels. False (logged) when the run cannot go on: no renderer, or the first scene
// does not load. Every input event the game receives, from the window or injected, goes through one
// receiver (the recording sees it there).
bool StartModules(const AppOptions& options, const engine::EngineOptions& engineOptions,
                  engine::Window* window, engine::Vector2Int headlessScreen = {540, 960});
// A replay's window takes the recorded size in pixels (logged when it cannot).
void ResizeWindowTo(engine::Window& window, engine::Vector2Int pixels, engine::Vector2 windowScale);
// The screen size the recording's header holds, so only changes from it are recorded.
void NoteRecordedScreen(engine::Vector2Int pixels, engine::Vector2 windowScale);
// Draws what goes over the game's frame (the developer console) before the swap and the screenshot.
void DrawOverlays();
// Writes a PNG of the frame just rendered; false (logged) when there is no GL frame.
bool SaveScreenshot(const std::string& file);
void StopModules();
// The shipped game's normal quit skips the teardown the OS does with the process (scenes, assets,
// physics, the GL context, the audio device, the heap): true unless this is a sanitizer build (its
// leak check needs everything freed), a browser build, or SS_FULL_EXIT is set.
bool FastExitAllowed();
// Closes the preference store (every change is already committed; closing folds its log into the
// file), removes `tempDir` when given, flushes the output and ends the process with `code`.
[[noreturn]] void FastExit(int code, const std::string& tempDir);

}  // namespace app
