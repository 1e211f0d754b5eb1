// A hidden 540 x 960 window with a GL 3.3 core (false) or GLES 3.0 (true) context on SDL's
// offscreen driver, for tests drawing overlays over a plain green frame and reading pixels back.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Resources.h"

namespace sstest {

class GlOverlayFixture : public ::testing::TestWithParam<bool> {
  protected:
    static constexpr int kW = 540, kH = 960;

    // The shipped resources as roots, the window and its context made current.
    void OpenWindow(const char* title) {
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        const bool gles = GetParam();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, gles ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
        window = SDL_CreateWindow(title, 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
    }
    void CloseWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The game's picture under the overlays: a plain green.
    static void ClearGreen() {
        glViewport(0, 0, kW, kH);
        glClearColor(0.1f, 0.6f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static std::array<uint8_t, 4> Pixel(int x, int yFromTop) {
        std::array<uint8_t, 4> p{};
        glReadPixels(x, kH - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    static bool IsGreen(std::array<uint8_t, 4> p) { return p[0] < 40 && p[1] > 140 && p[2] < 70; }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

}  // namespace sstest
