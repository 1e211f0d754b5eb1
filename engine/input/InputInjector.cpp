/*
 * Turns calls made by code into SDL events and holds them in one static queue until ApplyPending
 * hands them on. The public methods go through small builders that start from a zeroed event,
 * convert bottom-left pixels to the units SDL uses for that device, and end in Push. Mouse calls
 * also update the held flag and last position kept beside the queue, so a later move can report
 * its button state and relative motion. That state follows the order of the calls, not the moment
 * the events are applied.
 */
#include "engine/input/InputInjector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/ScratchList.h"

namespace engine {
namespace {

struct Queue {
    std::vector<SDL_Event> events;
    // Both mouse fields change as events are queued, so a press and a move queued in the same
    // frame already agree with each other.
    bool mouseLeftHeld = false;
    Sint32 lastMouseX = 0, lastMouseY = 0;
};

Queue& Q() {
    static Queue q;
    return q;
}

// Kept outside Queue because Clear replaces that whole struct.
InputInjector::Receiver g_receiver = nullptr;

// Bottom-left pixels -> SDL's top-left window units (what a real mouse reports).
void ToWindowUnits(Vector2 p, Sint32& x, Sint32& y) {
    Vector2Int size = Input::ScreenSize();
    Vector2 scale = Input::WindowScale();
    x = static_cast<Sint32>(std::lround(p.x / scale.x));
    // The bottom pixel row is y 0 here but size.y - 1 counted from the top. With a height of 200
    // and a scale of 2, y 9 becomes (199 - 9) / 2 = 95.
    y = static_cast<Sint32>(std::lround((static_cast<float>(size.y - 1) - p.y) / scale.y));
}

// Bottom-left pixels -> SDL's 0..1 touch coordinates.
void ToNormalised(Vector2 p, float& x, float& y) {
    Vector2Int size = Input::ScreenSize();
    // Dividing by size - 1 makes the last pixel exactly 1. With a height of 201, y 50 gives (200 -
    // 50) / 200 = 0.75. A screen one pixel wide or of unknown size gives 0 instead of a division
    // by zero.
    float w = static_cast<float>(size.x - 1), h = static_cast<float>(size.y - 1);
    x = w > 0 ? p.x / w : 0.0f;
    y = h > 0 ? (h - p.y) / h : 0.0f;
}

SDL_Event Blank(Uint32 type) {
    SDL_Event e;
    // SDL_Event is a union, so zeroing it gives a defined value to the fields a builder does not
    // set, such as a key's repeat and modifiers.
    SDL_zero(e);
    e.type = type;
    e.common.timestamp = SDL_GetTicks();
    return e;
}

void MouseButton(Uint32 type, Vector2 position, Uint8 button) {
    SDL_Event e = Blank(type);
    e.button.which = 0;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    ToWindowUnits(position, e.button.x, e.button.y);
    Q().lastMouseX = e.button.x;
    Q().lastMouseY = e.button.y;
    // Only the left button is tracked, since it is the only one PointerMove reports in its motion
    // state.
    if (button == SDL_BUTTON_LEFT) Q().mouseLeftHeld = type == SDL_MOUSEBUTTONDOWN;
    InputInjector::Push(e);
}

void Finger(Uint32 type, int finger, Vector2 position) {
    SDL_Event e = Blank(type);
    e.tfinger.touchId = InputInjector::kTouchDevice;
    e.tfinger.fingerId = finger;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    ToNormalised(position, e.tfinger.x, e.tfinger.y);
    InputInjector::Push(e);
}

void Key(Uint32 type, KeyCode key) {
    switch (key) {
        case KeyCode::Mouse0:
        case KeyCode::Mouse1:
        case KeyCode::Mouse2: {
            Uint8 button = key == KeyCode::Mouse0   ? SDL_BUTTON_LEFT
                           : key == KeyCode::Mouse1 ? SDL_BUTTON_RIGHT
                                                    : SDL_BUTTON_MIDDLE;
            // A key call carries no position, so the button event uses the pointer position Input
            // holds at the time of the call.
            MouseButton(type == SDL_KEYDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, Input::MousePosition(),
                        button);
            return;
        }
        default:
            break;
    }
    SDL_Scancode sc = ScancodeFromKeyCode(key);
    // KeyCode::None and out-of-range values end here, and nothing is queued.
    if (sc == SDL_SCANCODE_UNKNOWN) return;
    SDL_Event e = Blank(type);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    // SDL_GetKeyFromScancode depends on the current key layout; the fallback derives a non-zero
    // sym from the scancode alone.
    if (e.key.keysym.sym == SDLK_UNKNOWN) e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(sc);  // no video yet
    InputInjector::Push(e);
}

}  // namespace

void InputInjector::PointerDown(Vector2 position, PointerSource source) {
    if (source == PointerSource::Touch)
        Finger(SDL_FINGERDOWN, 0, position);
    else
        MouseButton(SDL_MOUSEBUTTONDOWN, position, SDL_BUTTON_LEFT);
}

void InputInjector::PointerMove(Vector2 position, PointerSource source) {
    if (source == PointerSource::Touch) {
        Finger(SDL_FINGERMOTION, 0, position);
        return;
    }
    SDL_Event e = Blank(SDL_MOUSEMOTION);
    e.motion.which = 0;
    e.motion.state = Q().mouseLeftHeld ? SDL_BUTTON_LMASK : 0;
    ToWindowUnits(position, e.motion.x, e.motion.y);
    // Measured from the last injected mouse position: from x 40 to x 55 gives xrel 15. After Clear
    // the starting point is (0, 0).
    e.motion.xrel = e.motion.x - Q().lastMouseX;
    e.motion.yrel = e.motion.y - Q().lastMouseY;
    Q().lastMouseX = e.motion.x;
    Q().lastMouseY = e.motion.y;
    Push(e);
}

void InputInjector::PointerUp(Vector2 position, PointerSource source) {
    if (source == PointerSource::Touch)
        Finger(SDL_FINGERUP, 0, position);
    else
        MouseButton(SDL_MOUSEBUTTONUP, position, SDL_BUTTON_LEFT);
}

// Finger 0 produces the same event as PointerDown with PointerSource::Touch.
void InputInjector::FingerDown(int finger, Vector2 position) {
    Finger(SDL_FINGERDOWN, finger, position);
}
void InputInjector::FingerMove(int finger, Vector2 position) {
    Finger(SDL_FINGERMOTION, finger, position);
}
void InputInjector::FingerUp(int finger, Vector2 position) {
    Finger(SDL_FINGERUP, finger, position);
}

void InputInjector::KeyDown(KeyCode key) {
    Key(SDL_KEYDOWN, key);
}
void InputInjector::KeyUp(KeyCode key) {
    Key(SDL_KEYUP, key);
}

void InputInjector::Text(std::string_view utf8) {
    constexpr size_t kMax = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    while (!utf8.empty()) {
        // utf8[n] is the first byte left out; if it is a continuation byte (10xxxxxx), the cut
        // falls inside a character. With 30 ASCII bytes and then a two-byte character, n goes from
        // 31 to 30, giving events of 30 and 2 bytes.
        size_t n = std::min(utf8.size(), kMax);
        // Never split a character: back up to the start of the one that does not fit.
        while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
        // Without this, n would stay 0, remove_prefix would take nothing and the loop would never
        // end.
        if (n == 0) n = std::min(utf8.size(), kMax);  // not UTF-8 at all: pass the bytes on as they are
        SDL_Event e = Blank(SDL_TEXTINPUT);
        std::memcpy(e.text.text, utf8.data(), n);
        e.text.text[n] = '\0';
        Push(e);
        utf8.remove_prefix(n);
    }
}

void InputInjector::Push(const SDL_Event& event) {
    // The struct is copied, but not what its pointers refer to: the file name of a drop event, for
    // instance, must stay valid until the event is applied.
    Q().events.push_back(event);
}

void InputInjector::ApplyPending() {
    // The swap trades buffers, so both keep their capacity.
    ScratchList<SDL_Event> events;
    // Looping over a separate list lets a handler call Push without invalidating the iteration.
    events->swap(Q().events);
    // Read once, so a handler that calls SetReceiver does not redirect the rest of this batch.
    const Receiver receiver = g_receiver;
    for (const SDL_Event& e : events) {
        if (receiver)
            receiver(e);
        else
            Input::HandleEvent(e);
    }
}

void InputInjector::SetReceiver(Receiver receiver) {
    g_receiver = receiver;
}

size_t InputInjector::Pending() {
    return Q().events.size();
}

void InputInjector::Clear() {
    // Also forgets the held button and last position, and queues no release for them.
    Q() = Queue{};
}

}  // namespace engine
