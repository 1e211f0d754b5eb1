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
#include "tests/support/GlOverlayFixture.h"

namespace {

using engine::ConsoleOverlay;
using engine::DevOverlay;

class DevOverlayScreenshot : public sstest::GlOverlayFixture {
  protected:
    void SetUp() override {
        OpenWindow("overlay");
        if (HasFatalFailure()) return;
        ConsoleOverlay::SetWindow(window, GetParam());
    }
    void TearDown() override {
        DevOverlay::Uninstall();
        ConsoleOverlay::Shutdown();
        CloseWindow();
    }
    // One frame: the game's picture (a plain green), then the overlays over it.
    void Frame() {
        ClearGreen();
        DevOverlay::Sample();
        ConsoleOverlay::Draw();
    }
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
