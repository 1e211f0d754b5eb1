// DevOverlay: what a development run (--dev) shows over the game with Dear ImGui, in the
// console's ImGui frame: the performance figures (F3 shows and hides them) and short notes of
// the assets read again while the game runs.
//
// Index
//   Install        in a windowed development run: F3, the figures' window, the reload notes;
//                  SS_PERF_OVERLAY=1 in the environment shows the figures from the first frame
//   HandleEvent    F3; true when the game must not see the event
//   SetShown / IsShown
//   Sample         takes the frame's figures (the app calls it once a frame, before drawing)
//   Toast          a note shown for kToastSeconds at the top of the screen
//
// The figures: the frame time with a graph of the last kHistory frames against the 16.7 ms budget,
// the worst frame of the last second, the shares of the frame's phases (Engine::LastFrameTimings),
// draw calls, live objects, physics bodies and the heap allocations of the frame.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {

class DevOverlay {
  public:
    static constexpr int kHistory = 180;  // about three seconds at 60 frames per second
    static constexpr double kBudgetSeconds = 1.0 / 60.0;
    static constexpr double kToastSeconds = 3.0;

    static void Install();
    static void Uninstall();
    static bool HandleEvent(const SDL_Event& e);
    static void SetShown(bool shown);
    static bool IsShown();
    static void Sample();
    static void Toast(std::string text, bool error = false);
};

}  // namespace engine
