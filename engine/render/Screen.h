// Screen: the size of the frame being drawn, in pixels, and the safe area inside it. The app sets
// them from the window every frame; headless runs keep the portrait default of 540 x 960.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Screen {
  public:
    static int Width() { return S().width; }
    static int Height() { return S().height; }
    // Resizes; a safe area that covered the whole old screen keeps covering the whole new one.
    static void SetSize(int width, int height) {
        bool full = S().safeArea == Rect{0, 0, static_cast<float>(S().width), static_cast<float>(S().height)};
        S().width = width > 0 ? width : 1;
        S().height = height > 0 ? height : 1;
        if (full) S().safeArea = {0, 0, static_cast<float>(S().width), static_cast<float>(S().height)};
    }
    // Pixels, origin bottom-left. Desktop windows have no cut-outs: the whole screen.
    static Rect SafeArea() { return S().safeArea; }
    static void SetSafeArea(Rect r) { S().safeArea = r; }
    static float Dpi() { return S().dpi; }
    static void SetDpi(float dpi) { S().dpi = dpi; }

  private:
    struct State {
        int width = 540;
        int height = 960;
        Rect safeArea{0, 0, 540, 960};
        float dpi = 160;
    };
    static State& S() {
        static State state;
        return state;
    }
};

}  // namespace engine
