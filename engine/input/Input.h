// Input: the state of the pointer and the keys in the current frame, read by game code.
//
// The game is played with one finger. The primary pointer is the left mouse button or the first
// finger on the screen; both give the same pointer (mouse button 0, touch 0 and the key Mouse0).
// Other fingers are ignored while multi-touch is off (the default). Positions are pixels with the
// origin at the bottom-left of the screen.
//
// Each state exists in three forms for the frame: went down (GetXDown), is down (GetX) and went up
// (GetXUp). A press and a release that both arrive within one frame are both seen in that frame.
//
// Index
//   Frame plumbing    BeginFrame, HandleEvent(SDL_Event), SetScreenSize, SetWindowScale, Reset
//   Pointer           GetMouseButtonDown/GetMouseButton/GetMouseButtonUp(0..2), MousePosition,
//                     PointerSource, MultiTouchEnabled
//   Touches           TouchCount, GetTouch(i) (Touch: fingerId, position, deltaPosition, phase)
//   Keys              GetKeyDown/GetKey/GetKeyUp(KeyCode), AnyKey, AnyKeyDown, InputString (typed text)
//   Named buttons     GetButtonDown/GetButton/GetButtonUp(name), SetButton, HasButton
//                     defaults: "Fire 1" = Mouse0, "Cancel" = Escape (also the phone's Back),
//                     "Submit" = Return or KeypadEnter
//
// Order in a frame: BeginFrame clears the edges of the previous frame, then every SDL event of the
// frame goes through HandleEvent, then injected input is applied (InputInjector). InputSystem does
// the first and the last step as an engine subsystem.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class PointerSource { Mouse, Touch };
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;          // 0 is the primary pointer
    Vector2 position{0};       // pixels, origin bottom-left
    Vector2 deltaPosition{0};  // movement since the previous frame (zero when it began)
    TouchPhase phase = TouchPhase::Began;
    PointerSource source = PointerSource::Touch;
};

class Input {
  public:
    // --- Frame plumbing ------------------------------------------------------------------------
    // Clears this frame's went-down / went-up edges. Called once per frame before the events.
    static void BeginFrame();
    // Same, unless BeginFrame already ran in this engine frame (the app may call it itself).
    static void BeginFrameOnce();
    static void HandleEvent(const SDL_Event& event);
    // Size of the screen in pixels (needed to flip y to a bottom-left origin).
    static void SetScreenSize(int width, int height);
    static Vector2Int ScreenSize();
    // Pixels per window unit, for high-density displays where mouse events come in window units.
    static void SetWindowScale(float x, float y);
    static Vector2 WindowScale();
    // Forgets every pressed key and the pointer, without edges; button bindings go back to the defaults.
    static void Reset();

    // --- Pointer -------------------------------------------------------------------------------
    // button 0 is the primary pointer (mouse or first finger); 1 the right and 2 the middle mouse button.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // The pointer's last position (it stays where the finger lifted).
    static Vector2 MousePosition();
    // Where the primary pointer's last press came from.
    static PointerSource LastPointerSource();
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // --- Touches -------------------------------------------------------------------------------
    // The primary pointer counts as touch 0 while pressed and in the frame it is released, whatever
    // its source; other fingers only appear with multi-touch on.
    static int TouchCount();
    // Throws std::out_of_range when index >= TouchCount().
    static Touch GetTouch(int index);

    // --- Keys ----------------------------------------------------------------------------------
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();      // any key or mouse button is down
    static bool AnyKeyDown();  // any key or mouse button went down this frame
    // Text typed this frame (UTF-8, from the platform's text input), for text fields.
    static const std::string& InputString();

    // --- Named buttons -------------------------------------------------------------------------
    // A name that is not bound logs an error (once per name) and reads as false.
    static bool GetButtonDown(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static void SetButton(std::string name, std::vector<KeyCode> keys);
    static bool HasButton(std::string_view name);
};

}  // namespace engine
