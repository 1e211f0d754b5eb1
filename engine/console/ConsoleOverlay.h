// ConsoleOverlay: the developer console's window, drawn with Dear ImGui over the frame the game
// just rendered (before the buffers are swapped), on a GL 3.3 core or a GLES 3.0 context.
// The backquote key and a three-finger tap open and close it (phones have no backquote). While it
// has focus the game receives no pointer, key or text input. Nothing opens while the console is
// off (Console::IsEnabled).
//
// Index
//   SetWindow / Shutdown   the window and context to draw into (ImGui starts on the first open)
//   HandleEvent            an SDL event for the console; true when the game must not see it
//   Draw                   the console over the frame, when open
//   Open / IsOpen / Toggle / HasFocus
//   LastGlError            the GL error state after the last draw (0 when clean)
//   AddPanel               another window drawn in the same ImGui frame (the developers' overlay)
#pragma once

#include <SDL.h>

#include <cstdint>

namespace engine {

class ConsoleOverlay {
  public:
    static void SetWindow(SDL_Window* window, bool gles);
    // Before the GL context goes: ImGui's objects are released.
    static void Shutdown();

    static bool HandleEvent(const SDL_Event& e);
    static void Draw();

    static void SetOpen(bool open);
    static bool IsOpen();
    static void Toggle();
    // The console window holds the focus: pointer, keys and text go to it alone.
    static bool HasFocus();
    static unsigned LastGlError();

    // A window of its own drawn in the console's ImGui frame, open or not: `wants` says whether it
    // has anything to show this frame, `draw` makes its ImGui calls. It takes no input.
    struct Panel {
        bool (*wants)();
        void (*draw)();
    };
    static void AddPanel(Panel panel);

    // A tap of this many fingers toggles the console, when they all lift within kTapMilliseconds
    // without travelling more than kTapTravel (a fraction of the screen).
    static constexpr int kTapFingers = 3;
    static constexpr uint32_t kTapMilliseconds = 500;
    static constexpr float kTapTravel = 0.05f;
};

}  // namespace engine
