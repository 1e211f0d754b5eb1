// InputInjector: input made by code (tests, the bot player) that reaches the game exactly as a
// person's would. Every call queues the SDL event the device would have sent; the queue is applied
// at the next frame's input phase (InputSystem::OnInput), after that frame's real events, through
// the same Input::HandleEvent. Positions are pixels with the origin at the bottom-left, converted
// with the screen size known when the call is made.
//
// Index
//   PointerDown / PointerMove / PointerUp   the primary pointer, as the mouse or as finger 0
//   FingerDown / FingerMove / FingerUp      any finger (a second finger is ignored by Input unless
//                                           multi-touch is on)
//   KeyDown / KeyUp                         keys (Mouse0..2 press the mouse buttons)
//   Text                                    typed text (UTF-8)
//   Push                                    any raw SDL event
//   ApplyPending / Pending / Clear          the queue
//   SetReceiver                             who gets the applied events (default Input::HandleEvent)
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class InputInjector {
  public:
    static void PointerDown(Vector2 position, PointerSource source = PointerSource::Mouse);
    static void PointerMove(Vector2 position, PointerSource source = PointerSource::Mouse);
    static void PointerUp(Vector2 position, PointerSource source = PointerSource::Mouse);

    static void FingerDown(int finger, Vector2 position);
    static void FingerMove(int finger, Vector2 position);
    static void FingerUp(int finger, Vector2 position);

    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    // Typed text, split into text-input events the way the platform sends them.
    static void Text(std::string_view utf8);

    static void Push(const SDL_Event& event);

    // Hands every queued event to Input::HandleEvent, in order. Events queued meanwhile wait for
    // the next call.
    static void ApplyPending();
    static size_t Pending();
    static void Clear();

    // The app hands injected events to the same place as the platform's own (text to the focused
    // field, background and foreground to the app's listeners, a run's recording); null goes back
    // to Input::HandleEvent alone. Clear keeps it.
    using Receiver = void (*)(const SDL_Event&);
    static void SetReceiver(Receiver receiver);

    // The touch device id of injected fingers (any id other than SDL's mouse-made touches).
    static constexpr SDL_TouchID kTouchDevice = 1;
};

}  // namespace engine
