// Boot and Shutdown: the one start-up of the engine, used by the game's executable, every test
// fixture that runs whole frames and every benchmark, so all of them run the frame the game ships.
//
//   BootOptions   what differs between runs: timing, saved data, window or headless, audio
//   Boot          opens the store, creates the renderer and installs every module's subsystem at
//                 its phase of the frame (the table in Boot.cpp), then starts audio
//   Shutdown      the reverse, leaving nothing behind for a next Boot in the same process
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

class RenderSystem;
class Window;

struct BootOptions {
    BootOptions();
    BootOptions(BootOptions&&) noexcept;
    BootOptions& operator=(BootOptions&&) noexcept;
    ~BootOptions();  // out of line: the renderer's type is complete only in Boot.cpp

    EngineOptions engine;
    std::string dataDir;                     // folder of the preference store; empty: none is opened
    bool storeRequired = true;               // false: a store that fails to open is not a failed Boot
    Window* window = nullptr;                // draw into it with GL and pump its events; null: headless
    std::unique_ptr<RenderSystem> renderer;  // another renderer (tests draw offscreen GL frames)
    bool audioDevice = false;                // open an audio device (windowed runs); else clips are timed
    Vector2Int screen{540, 960};             // screen size of a run without a window
    std::function<void()> eventPump;         // platform events, after the frame's edges are cleared
    bool liveReload = false;                 // edits of JSON assets are read while the game runs
    // False: a headless run builds nothing only drawing would use (nobody sees its frames): no draw
    // lists (the cameras still cull for the visibility hooks) and no interface triangles (layout and
    // the pointer's targets stay), so play is the same.
    bool drawLists = true;
};

// False when the store cannot be opened or the renderer cannot be created (logged); Shutdown
// still cleans up after a failed Boot.
bool Boot(BootOptions options);
void Shutdown();
// The renderer Boot installed (screenshots), or null.
RenderSystem* BootedRenderer();

}  // namespace engine
