// The console's window on real GL frames (SDL's offscreen driver), on a GL 3.3 core and a GLES 3.0
// context: it draws over the frame without leaving a GL error, keeps the game's input while it
// has focus, runs what is typed into it, and opens and closes with the backquote and a
// three-finger tap, never while the console is off.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "engine/console/Console.h"
#include "engine/console/ConsoleOverlay.h"
#include "engine/core/Resources.h"
#include "tests/support/GlOverlayFixture.h"

namespace {

using engine::Console;
using engine::ConsoleOverlay;

class ConsoleOverlayScreenshot : public sstest::GlOverlayFixture {
  protected:
    void SetUp() override {
        OpenWindow("console");
        if (HasFatalFailure()) return;
        Console::Disable();
        Console::ClearScrollback();
        Console::Enable();
        Console::Register({"echo",
                           "echo WORD",
                           "",
                           [this](const engine::ConsoleArgs& a, engine::ConsoleOutput& out) {
                               echoed = a;
                               out.Print("echoed");
                           },
                           {}});
        ConsoleOverlay::SetWindow(window, GetParam());
    }
    void TearDown() override {
        ConsoleOverlay::Shutdown();
        Console::Disable();
        CloseWindow();
    }
    // One frame: the game's picture (a plain green), then the console over it.
    void Frame() {
        ClearGreen();
        ConsoleOverlay::Draw();
    }
    bool Send(SDL_Event e) { return ConsoleOverlay::HandleEvent(e); }
    static SDL_Event Key(uint32_t type, SDL_Scancode sc, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    static SDL_Event Text(const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, t, sizeof e.text.text);
        return e;
    }
    static SDL_Event Mouse(uint32_t type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event Finger(uint32_t type, SDL_FingerID id, uint32_t ms, float dx = 0) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.timestamp = ms;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.5f;
        e.tfinger.dx = dx;
        return e;
    }
    // A tap of `fingers` fingers lifted `ms` after the first touched.
    void Tap(int fingers, uint32_t ms, float travel = 0) {
        for (int i = 0; i < fingers; ++i)
            Send(Finger(SDL_FINGERDOWN, i + 1, 1000 + static_cast<uint32_t>(i)));
        if (travel > 0) Send(Finger(SDL_FINGERMOTION, 1, 1010, travel));
        for (int i = 0; i < fingers; ++i) Send(Finger(SDL_FINGERUP, i + 1, 1000 + ms));
    }

    engine::ConsoleArgs echoed;
};

TEST_P(ConsoleOverlayScreenshot, DrawsOverTheFrameWithoutAGlError) {
    Frame();
    EXPECT_TRUE(IsGreen(Pixel(kW / 2, 100)));  // closed: nothing drawn
    ConsoleOverlay::SetOpen(true);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(ConsoleOverlay::LastGlError(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(IsGreen(Pixel(kW / 2, 100)));      // the console covers the top half
    EXPECT_TRUE(IsGreen(Pixel(kW / 2, kH - 100)));  // the game shows below it
    EXPECT_TRUE(ConsoleOverlay::HasFocus());
}

TEST_P(ConsoleOverlayScreenshot, WhileFocusedTheGameGetsNoInputAndTypedCommandsRun) {
    ConsoleOverlay::SetOpen(true);
    Frame();
    Frame();
    ASSERT_TRUE(ConsoleOverlay::HasFocus());
    // Pointer, keys and text, even far below the window, are the console's.
    EXPECT_TRUE(Send(Mouse(SDL_MOUSEMOTION, kW / 2, kH - 50)));
    EXPECT_TRUE(Send(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)));
    EXPECT_TRUE(Send(Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)));
    EXPECT_TRUE(Send(Text("echo hi")));
    Frame();
    EXPECT_TRUE(Send(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN)));
    Frame();
    Send(Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN));
    Frame();
    EXPECT_EQ(echoed, engine::ConsoleArgs{"hi"});
    ASSERT_FALSE(Console::History().empty());
    EXPECT_EQ(Console::History().back(), "echo hi");

    // A press outside the window takes the focus away from the console; then the game gets input.
    EXPECT_TRUE(Send(Mouse(SDL_MOUSEBUTTONDOWN, kW / 2, kH - 50)));
    Frame();
    Send(Mouse(SDL_MOUSEBUTTONUP, kW / 2, kH - 50));
    Frame();
    EXPECT_FALSE(ConsoleOverlay::HasFocus());
    EXPECT_FALSE(Send(Mouse(SDL_MOUSEBUTTONDOWN, kW / 2, kH - 50)));
    EXPECT_FALSE(Send(Text("w")));
}

TEST_P(ConsoleOverlayScreenshot, BackquoteAndAThreeFingerTapOpenAndClose) {
    EXPECT_TRUE(Send(Key(SDL_KEYDOWN, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE)));
    EXPECT_TRUE(ConsoleOverlay::IsOpen());
    EXPECT_TRUE(Send(Text("`")));  // its character reaches neither the line nor the game
    Send(Key(SDL_KEYUP, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE));
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE));
    EXPECT_FALSE(ConsoleOverlay::IsOpen());
    // Closed, the console keeps nothing from the game.
    EXPECT_FALSE(Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)));
    EXPECT_FALSE(Send(Text("a")));

    Tap(3, 120);
    EXPECT_TRUE(ConsoleOverlay::IsOpen());
    Tap(3, 120);
    EXPECT_FALSE(ConsoleOverlay::IsOpen());
    Tap(2, 120);                                   // two fingers
    Tap(4, 120);                                   // four fingers
    Tap(3, ConsoleOverlay::kTapMilliseconds + 1);  // a hold, not a tap
    Tap(3, 120, 0.2f);                             // a swipe
    EXPECT_FALSE(ConsoleOverlay::IsOpen());

    // A run where the console is off opens nothing.
    Console::Disable();
    EXPECT_FALSE(Send(Key(SDL_KEYDOWN, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE)));
    Tap(3, 120);
    ConsoleOverlay::SetOpen(true);
    EXPECT_FALSE(ConsoleOverlay::IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Contexts, ConsoleOverlayScreenshot, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Gles" : "GlCore"; });

}  // namespace
