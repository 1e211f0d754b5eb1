// The developers' overlay drawn over a frame on a GL 3.3 core and a GLES 3.0 context (SDL's
// offscreen driver): F3 shows and hides the figures without the game seeing the key, a reload
// note shows on its own, and neither leaves a GL error; nothing answers F3 outside a --dev run.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/app/DevOverlay.h"
#include "engine/console/Console.h"
#include "engine/console/ConsoleOverlay.h"
#include "engine/core/Resources.h"

namespace {

using engine::ConsoleOverlay;
using engine::DevOverlay;

constexpr int kW = 540, kH = 960;

class DevOverlayScreenshot : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        const bool gles = GetParam();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, gles ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
        window = SDL_CreateWindow("overlay", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        ConsoleOverlay::SetWindow(window, gles);
    }
    void TearDown() override {
        DevOverlay::Uninstall();
        ConsoleOverlay::Shutdown();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // One frame: the game's picture (a plain green), then the overlays over it.
    void Frame() {
        glViewport(0, 0, kW, kH);
        glClearColor(0.1f, 0.6f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        DevOverlay::Sample();
        ConsoleOverlay::Draw();
    }
    std::array<uint8_t, 4> Pixel(int x, int yFromTop) {
        std::array<uint8_t, 4> p{};
        glReadPixels(x, kH - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    static bool IsGreen(std::array<uint8_t, 4> p) { return p[0] < 40 && p[1] > 140 && p[2] < 70; }
    static SDL_Event F3(uint32_t type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = SDL_SCANCODE_F3;
        e.key.keysym.sym = SDLK_F3;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    // Where the figures' window sits: the top left, under the coin counter.
    std::array<uint8_t, 4> Figures() { return Pixel(60, kH / 10 + 30); }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

TEST_P(DevOverlayScreenshot, F3ShowsAndHidesTheFiguresOverTheFrame) {
    EXPECT_FALSE(DevOverlay::HandleEvent(F3(SDL_KEYDOWN))) << "F3 belongs to the game outside --dev";
    DevOverlay::Install();
    Frame();
    EXPECT_TRUE(IsGreen(Figures()));
    EXPECT_TRUE(DevOverlay::HandleEvent(F3(SDL_KEYDOWN)));
    EXPECT_TRUE(DevOverlay::HandleEvent(F3(SDL_KEYUP)));
    EXPECT_TRUE(DevOverlay::IsShown());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(ConsoleOverlay::LastGlError(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(IsGreen(Figures()));
    EXPECT_TRUE(IsGreen(Pixel(kW / 2, kH - 100)));  // the game shows below it
    EXPECT_FALSE(ConsoleOverlay::HasFocus());       // and keeps its input
    DevOverlay::HandleEvent(F3(SDL_KEYDOWN));
    Frame();
    EXPECT_FALSE(DevOverlay::IsShown());
    EXPECT_TRUE(IsGreen(Figures()));
}

TEST_P(DevOverlayScreenshot, AReloadNoteShowsAtTheBottomWithoutTheFigures) {
    DevOverlay::Install();
    Frame();
    EXPECT_TRUE(IsGreen(Pixel(kW / 2, kH - 30)));
    DevOverlay::Toast("reloaded Configs/WeaponConfig");
    Frame();
    Frame();
    EXPECT_EQ(ConsoleOverlay::LastGlError(), 0u);
    EXPECT_FALSE(IsGreen(Pixel(kW / 2, kH - 30)));
    EXPECT_TRUE(IsGreen(Figures()));
}

INSTANTIATE_TEST_SUITE_P(Contexts, DevOverlayScreenshot, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Gles3" : "Gl33"; });

}  // namespace
