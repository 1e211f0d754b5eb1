// The input facade fed with the SDL events a mouse, a touch screen and a keyboard send.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"

using namespace engine;

namespace {

constexpr int kW = 540, kH = 960;

// --- What the devices send (SDL coordinates: window units from the top-left; touch 0..1) -------
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseDown(int x, int y, Uint32 which = 0) {
    return MouseButton(SDL_MOUSEBUTTONDOWN, x, y, SDL_BUTTON_LEFT, which);
}
SDL_Event MouseUp(int x, int y, Uint32 which = 0) {
    return MouseButton(SDL_MOUSEBUTTONUP, x, y, SDL_BUTTON_LEFT, which);
}
SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 0, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event Key(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    return e;
}
SDL_Event FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

void Frame(std::initializer_list<SDL_Event> events) {
    Input::BeginFrame();
    for (const SDL_Event& e : events) Input::HandleEvent(e);
}

// Everything game code can read about the pointer in one frame.
struct PointerFrame {
    bool down = false, held = false, up = false;
    Vector2 position{0};
    int touches = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 delta{0};
    friend bool operator==(const PointerFrame&, const PointerFrame&) = default;
    friend std::ostream& operator<<(std::ostream& os, const PointerFrame& f) {
        return os << "{down " << f.down << " held " << f.held << " up " << f.up << " pos (" << f.position.x
                  << "," << f.position.y << ") touches " << f.touches << " phase "
                  << static_cast<int>(f.phase) << " delta (" << f.delta.x << "," << f.delta.y << ")}";
    }
};

PointerFrame Read() {
    PointerFrame f;
    f.down = Input::GetMouseButtonDown(0);
    f.held = Input::GetMouseButton(0);
    f.up = Input::GetMouseButtonUp(0);
    f.position = Input::MousePosition();
    f.touches = Input::TouchCount();
    if (f.touches > 0) {
        Touch t = Input::GetTouch(0);
        f.phase = t.phase;
        f.delta = t.deltaPosition;
    }
    return f;
}

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(kW, kH);
        Input::SetWindowScale(1, 1);
        InputInjector::Clear();
    }
    void TearDown() override {
        Input::Reset();
        InputInjector::Clear();
    }
};

// --- Edges -----------------------------------------------------------------------------------

TEST_F(InputTest, PressAndReleaseWithinOneFrameAreBothSeen) {
    struct Case {
        const char* name;
        SDL_Event press, release;
    } cases[] = {
        {"mouse", MouseDown(100, 200), MouseUp(100, 200)},
        {"finger", Finger(SDL_FINGERDOWN, 0.5f, 0.5f), Finger(SDL_FINGERUP, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        Frame({c.press, c.release});
        PointerFrame f = Read();
        EXPECT_TRUE(f.down);
        EXPECT_TRUE(f.up);
        EXPECT_FALSE(f.held);
        EXPECT_TRUE(Input::GetButtonDown("Fire 1"));
        EXPECT_TRUE(Input::GetButtonUp("Fire 1"));
        ASSERT_EQ(f.touches, 1);  // the tap is still visible as an ended touch in its frame
        EXPECT_EQ(f.phase, TouchPhase::Ended);
        EXPECT_EQ(f.delta, Vector2(0));

        Frame({});
        EXPECT_EQ(Read(), (PointerFrame{false, false, false, f.position, 0}));
    }
}

TEST_F(InputTest, EdgesLastExactlyOneFrame) {
    Frame({MouseDown(10, 20)});
    EXPECT_EQ(Read(), (PointerFrame{true, true, false, {10, kH - 1 - 20}, 1, TouchPhase::Began}));
    Frame({});
    EXPECT_EQ(Read(), (PointerFrame{false, true, false, {10, kH - 1 - 20}, 1, TouchPhase::Stationary}));
    Frame({MouseMove(15, 20)});
    EXPECT_EQ(Read(), (PointerFrame{false, true, false, {15, kH - 1 - 20}, 1, TouchPhase::Moved, {5, 0}}));
    Frame({MouseUp(15, 20)});
    EXPECT_EQ(Read(), (PointerFrame{false, false, true, {15, kH - 1 - 20}, 1, TouchPhase::Ended}));
    Frame({});
    EXPECT_EQ(Read(), (PointerFrame{false, false, false, {15, kH - 1 - 20}, 0}));
}

TEST_F(InputTest, PositionsCountRowsFromTheBottom) {
    struct Case {
        const char* name;
        SDL_Event event;
        Vector2 expected;
    } cases[] = {
        {"mouse top-left", MouseDown(0, 0), {0, kH - 1}},
        {"mouse bottom-right", MouseDown(kW - 1, kH - 1), {kW - 1, 0}},
        {"finger top-left", Finger(SDL_FINGERDOWN, 0, 0), {0, kH - 1}},
        {"finger bottom-right", Finger(SDL_FINGERDOWN, 1, 1), {kW - 1, 0}},
        {"finger centre", Finger(SDL_FINGERDOWN, 0.5f, 0.5f), {(kW - 1) * 0.5f, (kH - 1) * 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        Frame({c.event});
        EXPECT_EQ(Input::MousePosition(), c.expected);
    }
    // High-density screens: the mouse reports window units, the game wants pixels.
    Input::Reset();
    Input::SetScreenSize(1080, 1920);
    Input::SetWindowScale(2, 2);
    Frame({MouseDown(100, 0)});
    EXPECT_EQ(Input::MousePosition(), Vector2(200, 1919));
}

// --- One pointer -----------------------------------------------------------------------------

TEST_F(InputTest, SecondFingerIsIgnoredWhileMultiTouchIsOff) {
    Frame({Finger(SDL_FINGERDOWN, 0.25f, 0.5f, 1)});
    const Vector2 first = Input::MousePosition();
    Frame({Finger(SDL_FINGERDOWN, 0.75f, 0.5f, 2), Finger(SDL_FINGERMOTION, 0.8f, 0.4f, 2)});
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), first);
    EXPECT_EQ(Input::TouchCount(), 1);
    Frame({Finger(SDL_FINGERUP, 0.8f, 0.4f, 2)});
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    // The first finger lifts while the second rests: the rest does not become a new press.
    Frame({Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 3)});
    Frame({Finger(SDL_FINGERUP, 0.25f, 0.5f, 1)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame({Finger(SDL_FINGERMOTION, 0.7f, 0.7f, 3), Finger(SDL_FINGERUP, 0.7f, 0.7f, 3)});
    EXPECT_EQ(Read(), (PointerFrame{false, false, false, first, 0}));

    // A fresh finger after all have lifted is the pointer again.
    Frame({Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 4)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(InputTest, MultiTouchShowsOtherFingersWithoutMovingThePointer) {
    Input::SetMultiTouchEnabled(true);
    Frame({Finger(SDL_FINGERDOWN, 0.25f, 0.5f, 1), Finger(SDL_FINGERDOWN, 0.75f, 0.5f, 2)});
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(Input::MousePosition().x, (kW - 1) * 0.25f);
    Frame({Finger(SDL_FINGERUP, 0.75f, 0.5f, 2)});
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    Frame({});
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
}

TEST_F(InputTest, MouseThatSdlMakesFromTouchDoesNotDoubleThePointer) {
    // SDL follows each finger event with a mouse event of its own (which = SDL_TOUCH_MOUSEID).
    Frame({Finger(SDL_FINGERDOWN, 0.5f, 0.5f), MouseMove(10, 10, SDL_TOUCH_MOUSEID),
           MouseDown(10, 10, SDL_TOUCH_MOUSEID)});
    const Vector2 centre{(kW - 1) * 0.5f, (kH - 1) * 0.5f};
    EXPECT_EQ(Read(), (PointerFrame{true, true, false, centre, 1, TouchPhase::Began}));
    Frame({Finger(SDL_FINGERUP, 0.5f, 0.5f), MouseUp(10, 10, SDL_TOUCH_MOUSEID),
           MouseDown(20, 20, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(Read(), (PointerFrame{false, false, true, centre, 1, TouchPhase::Ended}));
    Frame({MouseUp(20, 20, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(Read(), (PointerFrame{false, false, false, centre, 0}));

    // And the touches SDL makes from the mouse (touchId = SDL_MOUSE_TOUCHID) do not either.
    Frame({MouseDown(30, 40), Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 0, SDL_MOUSE_TOUCHID)});
    Frame({Finger(SDL_FINGERUP, 0.1f, 0.1f, 0, SDL_MOUSE_TOUCHID)});
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), Vector2(30, kH - 1 - 40));
}

TEST_F(InputTest, MouseAndFingerShareOnePointerOwnedByTheFirstPress) {
    Frame({MouseDown(30, 40)});
    EXPECT_EQ(Input::LastPointerSource(), PointerSource::Mouse);
    Frame({Finger(SDL_FINGERDOWN, 0.9f, 0.9f)});
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    Frame({Finger(SDL_FINGERUP, 0.9f, 0.9f)});
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Frame({MouseUp(30, 40)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    Frame({Finger(SDL_FINGERDOWN, 0.5f, 0.5f)});
    EXPECT_EQ(Input::LastPointerSource(), PointerSource::Touch);
    EXPECT_EQ(Input::GetTouch(0).source, PointerSource::Touch);
    const Vector2 held = Input::MousePosition();
    Frame({MouseMove(1, 1), MouseUp(1, 1)});  // a mouse that never pressed cannot lift the finger
    EXPECT_EQ(Input::MousePosition(), held);
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, OtherMouseButtonsAreMouseOnly) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)});
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);
    Frame({MouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT)});
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(7));
}

// --- Keys and named buttons -------------------------------------------------------------------

TEST_F(InputTest, KeysHaveTheSameThreeStates) {
    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), Key(SDL_KEYUP, SDL_SCANCODE_SPACE)});
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));

    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_Q)});
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));
    EXPECT_TRUE(Input::AnyKeyDown());
    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_Q, 1)});  // auto-repeat is not a new press
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Q));
    EXPECT_TRUE(Input::GetKey(KeyCode::Q));
    EXPECT_TRUE(Input::AnyKey());
    Frame({Key(SDL_KEYUP, SDL_SCANCODE_Q), Key(SDL_KEYUP, SDL_SCANCODE_E)});  // E was never pressed
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Q));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::E));
    EXPECT_FALSE(Input::AnyKey());
    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION)});  // a key the game does not know
    EXPECT_FALSE(Input::AnyKeyDown());
}

TEST_F(InputTest, TypedTextLastsOneFrameAndIsNeverSplitMidCharacter) {
    // 46 bytes of Cyrillic: more than one text event holds, so the injector splits it.
    const std::string text = "Съешь ещё этих мягких булок";
    InputInjector::Text(text);
    EXPECT_GE(InputInjector::Pending(), 2u);
    Input::BeginFrame();
    InputInjector::ApplyPending();
    EXPECT_EQ(Input::InputString(), text);
    Frame({});
    EXPECT_EQ(Input::InputString(), "");
}

TEST_F(InputTest, NamedButtons) {
    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(Input::GetButtonDown("Cancel"));
    Frame({Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE), Key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK)});
    EXPECT_TRUE(Input::GetButtonUp("Cancel"));
    EXPECT_TRUE(Input::GetButton("Cancel"));  // the phone's Back key cancels too

    Frame({Finger(SDL_FINGERDOWN, 0.5f, 0.5f)});
    EXPECT_TRUE(Input::GetButtonDown("Fire 1"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse0));

    EXPECT_FALSE(Input::HasButton("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));  // logged once, reads as false
    Input::SetButton("Jump", {KeyCode::Space, KeyCode::W});
    Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_W)});
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_EQ(KeyCodeFromName("LeftArrow"), KeyCode::LeftArrow);
    EXPECT_EQ(KeyCodeFromName("Mouse0"), KeyCode::Mouse0);
    EXPECT_EQ(KeyCodeFromName("NoSuchKey"), std::nullopt);
    EXPECT_EQ(EnumName(KeyCode::Count),
              std::to_string(static_cast<int>(KeyCode::Count)));  // names end at Mouse2
    EXPECT_EQ(EnumName(KeyCode::Mouse2), "Mouse2");
}

TEST_F(InputTest, LosingFocusLetsGoOfEverything) {
    for (SDL_EventType away : {SDL_WINDOWEVENT, SDL_APP_WILLENTERBACKGROUND}) {
        Input::Reset();
        Frame({Finger(SDL_FINGERDOWN, 0.5f, 0.5f), Key(SDL_KEYDOWN, SDL_SCANCODE_A)});
        SDL_Event e = FocusLost();
        e.type = away;
        Frame({e});
        EXPECT_TRUE(Input::GetMouseButtonUp(0));
        EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
        ASSERT_EQ(Input::TouchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
        // The finger's own release after the return changes nothing.
        Frame({Finger(SDL_FINGERUP, 0.5f, 0.5f)});
        EXPECT_FALSE(Input::GetMouseButtonUp(0));
        EXPECT_FALSE(Input::AnyKey());
    }
}

// --- Injection --------------------------------------------------------------------------------

// One frame of a scripted session: what a person's devices send, and the same through the injector.
struct Step {
    std::vector<SDL_Event> device;
    void (*inject)();
};

std::vector<PointerFrame> Play(const std::vector<Step>& steps, bool injected) {
    Input::Reset();
    InputInjector::Clear();
    std::vector<PointerFrame> out;
    for (const Step& s : steps) {
        if (injected) s.inject();  // queued in the previous frame, as the bot does
        Input::BeginFrame();
        if (injected)
            InputInjector::ApplyPending();
        else
            for (const SDL_Event& e : s.device) Input::HandleEvent(e);
        PointerFrame f = Read();
        // Fold the keys of interest into the record as well.
        f.touches += (Input::GetKeyDown(KeyCode::Space) ? 10 : 0) +
                     (Input::GetKey(KeyCode::Space) ? 100 : 0) + (Input::GetKeyUp(KeyCode::Space) ? 1000 : 0);
        out.push_back(f);
    }
    return out;
}

TEST_F(InputTest, InjectionProducesExactlyWhatDeviceEventsProduce) {
    // Device coordinates are top-left; the injector takes bottom-left pixels (y' = 959 - y).
    std::vector<Step> mouse = {
        {{MouseMove(50, 60)},
         [] {
             InputInjector::PointerMove({50, 899});
         }},
        {{MouseDown(50, 60)},
         [] {
             InputInjector::PointerDown({50, 899});
         }},
        {{MouseMove(70, 40), MouseMove(90, 30)},
         [] {
             InputInjector::PointerMove({70, 919});
             InputInjector::PointerMove({90, 929});
         }},
        {{}, [] {}},
        {{MouseUp(90, 30), MouseDown(91, 31), MouseUp(91, 31)},
         [] {
             InputInjector::PointerUp({90, 929});
             InputInjector::PointerDown({91, 928});
             InputInjector::PointerUp({91, 928});
         }},
        {{Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}, [] { InputInjector::KeyDown(KeyCode::Space); }},
        {{Key(SDL_KEYUP, SDL_SCANCODE_SPACE)}, [] { InputInjector::KeyUp(KeyCode::Space); }},
    };
    // Touch: 0..1 across the window, mapped onto pixels 0..539 and 0..959.
    std::vector<Step> touch = {
        {{Finger(SDL_FINGERDOWN, 0.5f, 0.25f)},
         [] {
             InputInjector::PointerDown({269.5f, 719.25f}, PointerSource::Touch);
         }},
        {{Finger(SDL_FINGERMOTION, 0.6f, 0.25f)},
         [] {
             InputInjector::PointerMove({0.6f * 539, 719.25f}, PointerSource::Touch);
         }},
        {{Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1)},
         [] {
             InputInjector::FingerDown(1, {53.9f, 863.9f});
         }},
        {{Finger(SDL_FINGERUP, 0.6f, 0.25f), Finger(SDL_FINGERUP, 0.1f, 0.1f, 1)},
         [] {
             InputInjector::PointerUp({0.6f * 539, 719.25f}, PointerSource::Touch);
             InputInjector::FingerUp(1, {53.9f, 863.9f});
         }},
        {{}, [] {}},
    };
    for (const auto* script : {&mouse, &touch}) {
        std::vector<PointerFrame> device = Play(*script, false);
        std::vector<PointerFrame> injected = Play(*script, true);
        ASSERT_EQ(device.size(), injected.size());
        for (size_t i = 0; i < device.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(device[i].down, injected[i].down);
            EXPECT_EQ(device[i].held, injected[i].held);
            EXPECT_EQ(device[i].up, injected[i].up);
            EXPECT_EQ(device[i].touches, injected[i].touches);
            EXPECT_EQ(device[i].phase, injected[i].phase);
            EXPECT_NEAR(device[i].position.x, injected[i].position.x, 1e-3f);
            EXPECT_NEAR(device[i].position.y, injected[i].position.y, 1e-3f);
            EXPECT_NEAR(device[i].delta.x, injected[i].delta.x, 1e-3f);
            EXPECT_NEAR(device[i].delta.y, injected[i].delta.y, 1e-3f);
        }
    }
}

TEST_F(InputTest, InjectedInputWaitsForTheNextInputPhase) {
    InputInjector::PointerDown({10, 10});
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(InputInjector::Pending(), 1u);
    Input::BeginFrame();
    InputInjector::ApplyPending();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(InputInjector::Pending(), 0u);
    // Mouse buttons through keys, at the pointer's position.
    InputInjector::KeyUp(KeyCode::Mouse0);
    Input::BeginFrame();
    InputInjector::ApplyPending();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), Vector2(10, 10));
}

}  // namespace
