/*
 * Turns SDL events into input state that the game can poll during a frame. HandleEvent routes each
 * event to a handler that updates the one shared State, and the getters read from it. The left
 * mouse button and the first finger share a single pointer, held by whichever pressed first;
 * further fingers are kept as extras when multi-touch is on. Presses and releases last until
 * BeginFrame clears them, so it has to run before the frame's events are handled, or those edges
 * would be lost.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Held state plus what changed since the last BeginFrame. A press and release within one frame
// leaves down false with both wentDown and wentUp true, so a quick tap is still seen.
struct Edge {
    bool down = false;
    bool wentDown = false;
    bool wentUp = false;

    void Press() {
        if (down) return;
        down = true;
        wentDown = true;
    }
    void Release() {
        if (!down) return;  // a release we never saw pressed is not ours
        down = false;
        wentUp = true;
    }
    void ClearEdges() { wentDown = wentUp = false; }
};

// Who holds the primary pointer while it is down: the first of mouse and finger to press it.
enum class Owner { None, Mouse, Finger };

struct Finger {
    SDL_TouchID touchId = 0;
    SDL_FingerID fingerId = 0;
    bool Is(const SDL_TouchFingerEvent& e) const { return touchId == e.touchId && fingerId == e.fingerId; }
};

// The pointer shared by mouse and first finger. edge.down is true exactly while owner is not None,
// since PressPointer and ReleasePointer change both together.
struct Pointer {
    Edge edge;
    Owner owner = Owner::None;
    Finger finger;
    PointerSource source = PointerSource::Mouse;
    Vector2 position{0};
    Vector2 frameStart{0};
    bool canceled = false;
};

// A finger other than the primary one, tracked only with multi-touch on.
struct ExtraTouch {
    Finger finger;
    int id = 1;
    Vector2 position{0};
    Vector2 frameStart{0};
    bool began = true;
    // Set on release, but the entry stays until the next BeginFrame so the game can read its last
    // phase.
    bool ended = false;
    bool canceled = false;
};

using ButtonMap = std::map<std::string, std::vector<KeyCode>, std::less<>>;

ButtonMap DefaultButtons() {
    return {
        {"Fire 1", {KeyCode::Mouse0}},
        {"Cancel", {KeyCode::Escape}},
        {"Submit", {KeyCode::Return, KeyCode::KeypadEnter}},
    };
}

struct State {
    int width = 540;
    int height = 960;
    float scaleX = 1, scaleY = 1;
    Pointer pointer;
    std::array<Edge, 3> mouse{};  // [0] unused: button 0 is the pointer
    std::array<Edge, static_cast<size_t>(KeyCode::Count)> keys{};
    std::vector<ExtraTouch> extras;
    std::string text;
    bool multiTouch = false;
    int64_t lastBegunFrame = -1;
    ButtonMap buttons = DefaultButtons();
    std::set<std::string, std::less<>> warnedButtons;
};

State& S() {
    static State s;
    return s;
}

// SDL gives pixels from the top-left; the game counts rows from the bottom.
Vector2 FromWindowUnits(float x, float y) {
    // Rows are flipped after scaling: with height 960 and scale 2, window y 10 becomes 959 - 20 =
    // 939.
    State& s = S();
    return {x * s.scaleX, static_cast<float>(s.height - 1) - y * s.scaleY};
}

// Touch coordinates are 0..1 across the window; SDL maps 1 to the last pixel.
Vector2 FromNormalised(float x, float y) {
    State& s = S();
    return {x * static_cast<float>(s.width - 1),
            static_cast<float>(s.height - 1) - y * static_cast<float>(s.height - 1)};
}

void PressPointer(Owner owner, Vector2 pos) {
    Pointer& p = S().pointer;
    // A second presser is refused while the pointer is held, so a mouse click cannot take over a
    // finger's drag, nor the reverse.
    if (p.owner != Owner::None) return;
    p.owner = owner;
    p.source = owner == Owner::Mouse ? PointerSource::Mouse : PointerSource::Touch;
    p.position = pos;
    p.canceled = false;
    p.edge.Press();
}

void ReleasePointer(Vector2 pos, bool canceled) {
    Pointer& p = S().pointer;
    if (p.owner == Owner::None) return;
    p.owner = Owner::None;
    p.position = pos;
    p.canceled = canceled;
    p.edge.Release();
}

void ReleaseEverything() {
    State& s = S();
    // Released at its last position and marked canceled, so GetTouch reports Canceled rather than
    // Ended. Held keys and mouse buttons show an ordinary release this frame.
    ReleasePointer(s.pointer.position, true);
    for (Edge& m : s.mouse) m.Release();
    for (Edge& k : s.keys) k.Release();
    for (ExtraTouch& t : s.extras)
        if (!t.ended) t.ended = t.canceled = true;
}

ExtraTouch* FindExtra(const SDL_TouchFingerEvent& e) {
    // Ended entries are skipped: if the same finger id comes down again before BeginFrame removes
    // the old entry, the new touch must not match it.
    for (ExtraTouch& t : S().extras)
        if (!t.ended && t.finger.Is(e)) return &t;
    return nullptr;
}

// The smallest finger id not in use (0 is the primary pointer).
int FreeExtraId() {
    // Ended entries still hold their id until BeginFrame, so two extras listed together never
    // share one. With 1 and 3 taken the result is 2.
    const auto& extras = S().extras;
    for (int id = 1;; ++id)
        if (std::none_of(extras.begin(), extras.end(), [id](const ExtraTouch& t) { return t.id == id; }))
            return id;
}

void HandleFinger(const SDL_TouchFingerEvent& e) {
    // Touches that SDL made up from the mouse would press the pointer a second time.
    if (e.touchId == SDL_MOUSE_TOUCHID) return;
    State& s = S();
    Pointer& p = s.pointer;
    const Vector2 pos = FromNormalised(e.x, e.y);
    const bool isPrimary = p.owner == Owner::Finger && p.finger.Is(e);
    switch (e.type) {
        case SDL_FINGERDOWN:
            // A new finger becomes the pointer whenever nobody holds it, even with extras still
            // down; an extra is not promoted when the first finger lifts.
            if (p.owner == Owner::None) {
                p.finger = {e.touchId, e.fingerId};
                PressPointer(Owner::Finger, pos);
            } else if (s.multiTouch && !isPrimary && !FindExtra(e)) {
                // Also reached by a first finger while the mouse holds the pointer. With
                // multi-touch off such a finger is dropped, and its later motion and release find
                // no match.
                ExtraTouch t;
                t.finger = {e.touchId, e.fingerId};
                t.id = FreeExtraId();
                t.position = t.frameStart = pos;
                s.extras.push_back(t);
            }
            break;
        case SDL_FINGERMOTION:
            if (isPrimary)
                p.position = pos;
            else if (ExtraTouch* t = FindExtra(e))
                t->position = pos;
            break;
        case SDL_FINGERUP:
            if (isPrimary) {
                ReleasePointer(pos, false);
            } else if (ExtraTouch* t = FindExtra(e)) {
                t->position = pos;
                t->ended = true;
            }
            break;
        default:
            break;
    }
}

// SDL numbers middle before right, while the game uses 1 for right and 2 for middle; other buttons
// give -1 and are ignored.
int MouseIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

void HandleMouseButton(const SDL_MouseButtonEvent& e) {
    // Mouse events that SDL made up from a finger would double the pointer.
    if (e.which == SDL_TOUCH_MOUSEID) return;
    int index = MouseIndex(e.button);
    if (index < 0) return;
    const Vector2 pos = FromWindowUnits(static_cast<float>(e.x), static_cast<float>(e.y));
    State& s = S();
    // The left button goes through the shared pointer and leaves s.mouse alone. Its release counts
    // only if the mouse made the press.
    if (index == 0) {
        if (e.type == SDL_MOUSEBUTTONDOWN)
            PressPointer(Owner::Mouse, pos);
        else if (s.pointer.owner == Owner::Mouse)
            ReleasePointer(pos, false);
        return;
    }
    // While a finger holds the pointer, a right or middle click must not pull its position away.
    if (s.pointer.owner != Owner::Finger) s.pointer.position = pos;
    if (e.type == SDL_MOUSEBUTTONDOWN)
        s.mouse[static_cast<size_t>(index)].Press();
    else
        s.mouse[static_cast<size_t>(index)].Release();
}

void HandleMouseMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    Pointer& p = S().pointer;
    if (p.owner == Owner::Finger) return;  // the finger holds the pointer
    p.position = FromWindowUnits(static_cast<float>(e.x), static_cast<float>(e.y));
}

void HandleKey(const SDL_KeyboardEvent& e) {
    KeyCode k = KeyCodeFromScancode(e.keysym.scancode);
    if (k == KeyCode::None) return;
    Edge& edge = S().keys[static_cast<size_t>(k)];
    if (e.type == SDL_KEYDOWN) {
        if (e.repeat) return;  // held keys auto-repeat; the press was seen already
        edge.Press();
    } else {
        edge.Release();
    }
}

const Edge* MouseEdge(int button) {
    State& s = S();
    if (button == 0) return &s.pointer.edge;
    if (button == 1 || button == 2) return &s.mouse[static_cast<size_t>(button)];
    return nullptr;
}

// Mouse key codes lead to the same edges as the mouse buttons. As Mouse0 is the shared pointer, a
// binding such as "Fire 1" also fires for a finger.
const Edge* KeyEdge(KeyCode key) {
    switch (key) {
        case KeyCode::Mouse0:
            return MouseEdge(0);
        case KeyCode::Mouse1:
            return MouseEdge(1);
        case KeyCode::Mouse2:
            return MouseEdge(2);
        default:
            break;
    }
    auto i = static_cast<size_t>(key);
    if (key == KeyCode::None || i >= static_cast<size_t>(KeyCode::Count)) return nullptr;
    return &S().keys[i];
}

const std::vector<KeyCode>* ButtonKeys(std::string_view name) {
    State& s = S();
    auto it = s.buttons.find(name);
    if (it != s.buttons.end()) return &it->second;
    // insert reports true only for a new name, so an unbound button polled each frame is logged
    // once.
    if (s.warnedButtons.insert(std::string(name)).second)
        SS_LOG_ERROR("Input: button \"{}\" is not bound to any key", name);
    return nullptr;
}

template <class Pred>
bool AnyButtonKey(std::string_view name, Pred pred) {
    // Any one key is enough, each tested on its own: with Submit on two keys, releasing one gives
    // GetButtonUp while the other still holds GetButton.
    const std::vector<KeyCode>* keys = ButtonKeys(name);
    if (!keys) return false;
    for (KeyCode k : *keys)
        if (const Edge* e = KeyEdge(k); e && pred(*e)) return true;
    return false;
}

bool PointerVisibleAsTouch() {
    // The frame of the release still counts, so the Ended or Canceled phase can be read. A held
    // left mouse button shows as a touch in the same way.
    const Edge& e = S().pointer.edge;
    return e.down || e.wentUp;
}

}  // namespace

// --- Frame plumbing ---------------------------------------------------------------------------

void Input::BeginFrame() {
    State& s = S();
    s.pointer.edge.ClearEdges();
    s.pointer.canceled = false;
    s.pointer.frameStart = s.pointer.position;
    for (Edge& m : s.mouse) m.ClearEdges();
    for (Edge& k : s.keys) k.ClearEdges();
    s.text.clear();
    std::erase_if(s.extras, [](const ExtraTouch& t) { return t.ended; });
    for (ExtraTouch& t : s.extras) {
        t.began = false;
        t.frameStart = t.position;
    }
    s.lastBegunFrame = Time::FrameCount();
}

void Input::BeginFrameOnce() {
    // A second BeginFrame in the same frame would wipe the edges and text of events already
    // handled.
    if (S().lastBegunFrame == Time::FrameCount()) return;
    BeginFrame();
}

void Input::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleMouseButton(event.button);
            break;
        case SDL_MOUSEMOTION:
            HandleMouseMotion(event.motion);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            HandleFinger(event.tfinger);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(event.key);
            break;
        case SDL_TEXTINPUT:
            S().text += event.text.text;
            break;
        // Releases a person makes while the app is away never reach it; let go of everything so
        // nothing stays held when the player returns.
        case SDL_APP_WILLENTERBACKGROUND:
            ReleaseEverything();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
            break;
        default:
            break;
    }
}

void Input::SetScreenSize(int width, int height) {
    S().width = width > 0 ? width : 1;
    S().height = height > 0 ? height : 1;
}

Vector2Int Input::ScreenSize() {
    return {S().width, S().height};
}

void Input::SetWindowScale(float x, float y) {
    S().scaleX = x > 0 ? x : 1;
    S().scaleY = y > 0 ? y : 1;
}

Vector2 Input::WindowScale() {
    return {S().scaleX, S().scaleY};
}

void Input::Reset() {
    State& s = S();
    // Size and scale describe the window rather than input, so they outlive the reset. Bindings go
    // back to the defaults, multi-touch goes off, and held keys are forgotten without a release
    // edge.
    int w = s.width, h = s.height;
    float sx = s.scaleX, sy = s.scaleY;
    s = State{};
    s.width = w;
    s.height = h;
    s.scaleX = sx;
    s.scaleY = sy;
}

// --- Pointer ----------------------------------------------------------------------------------

bool Input::GetMouseButtonDown(int button) {
    const Edge* e = MouseEdge(button);
    return e && e->wentDown;
}

bool Input::GetMouseButton(int button) {
    const Edge* e = MouseEdge(button);
    return e && e->down;
}

bool Input::GetMouseButtonUp(int button) {
    const Edge* e = MouseEdge(button);
    return e && e->wentUp;
}

Vector2 Input::MousePosition() {
    return S().pointer.position;
}
PointerSource Input::LastPointerSource() {
    return S().pointer.source;
}
bool Input::MultiTouchEnabled() {
    return S().multiTouch;
}

void Input::SetMultiTouchEnabled(bool enabled) {
    State& s = S();
    s.multiTouch = enabled;
    if (!enabled) s.extras.clear();  // only the primary pointer exists from now on
}

// --- Touches ----------------------------------------------------------------------------------

int Input::TouchCount() {
    return (PointerVisibleAsTouch() ? 1 : 0) + static_cast<int>(S().extras.size());
}

// Index 0 is the pointer while it is visible, and extras follow. Without it the extras start at 0,
// so an index is not a finger id: with extras 1 and 2 alone, index 0 gives finger 1.
Touch Input::GetTouch(int index) {
    State& s = S();
    if (index < 0 || index >= TouchCount())
        throw std::out_of_range("Input::GetTouch: index " + std::to_string(index) + " is out of range (" +
                                std::to_string(TouchCount()) + " touches)");
    Touch t;
    if (PointerVisibleAsTouch()) {
        if (index == 0) {
            const Pointer& p = s.pointer;
            t.fingerId = 0;
            t.position = p.position;
            t.source = p.source;
            if (p.edge.down && p.edge.wentDown) {
                t.phase = TouchPhase::Began;
            } else if (!p.edge.down) {
                t.phase = p.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
                // After a tap within one frame, frameStart still dates from before the press. With
                // it at (100, 100) and a tap at (400, 500), the difference would be a false move
                // of (300, 400), so the delta is zero.
                t.deltaPosition = p.edge.wentDown ? Vector2(0) : p.position - p.frameStart;
            } else {
                t.deltaPosition = p.position - p.frameStart;
                t.phase = t.deltaPosition != Vector2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
            }
            return t;
        }
        --index;
    }
    const ExtraTouch& x = s.extras[static_cast<size_t>(index)];
    t.fingerId = x.id;
    t.position = x.position;
    t.source = PointerSource::Touch;
    t.deltaPosition = x.began ? Vector2(0) : x.position - x.frameStart;
    // The end is tested before the beginning, so a touch that came and went within one frame reads
    // as over.
    if (x.ended)
        t.phase = x.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    else if (x.began)
        t.phase = TouchPhase::Began;
    else
        t.phase = t.deltaPosition != Vector2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
    return t;
}

// --- Keys -------------------------------------------------------------------------------------

bool Input::GetKeyDown(KeyCode key) {
    const Edge* e = KeyEdge(key);
    return e && e->wentDown;
}

bool Input::GetKey(KeyCode key) {
    const Edge* e = KeyEdge(key);
    return e && e->down;
}

bool Input::GetKeyUp(KeyCode key) {
    const Edge* e = KeyEdge(key);
    return e && e->wentUp;
}

// Looks at the pointer, the other mouse buttons and the keys; extra touches are not counted.
bool Input::AnyKey() {
    State& s = S();
    if (s.pointer.edge.down) return true;
    for (const Edge& m : s.mouse)
        if (m.down) return true;
    for (const Edge& k : s.keys)
        if (k.down) return true;
    return false;
}

bool Input::AnyKeyDown() {
    State& s = S();
    if (s.pointer.edge.wentDown) return true;
    for (const Edge& m : s.mouse)
        if (m.wentDown) return true;
    for (const Edge& k : s.keys)
        if (k.wentDown) return true;
    return false;
}

// A reference to the live text: it grows as events are handled and empties at the next BeginFrame,
// so copy it to keep it.
const std::string& Input::InputString() {
    return S().text;
}

// --- Named buttons ----------------------------------------------------------------------------

bool Input::GetButtonDown(std::string_view name) {
    return AnyButtonKey(name, [](const Edge& e) { return e.wentDown; });
}

bool Input::GetButton(std::string_view name) {
    return AnyButtonKey(name, [](const Edge& e) { return e.down; });
}

bool Input::GetButtonUp(std::string_view name) {
    return AnyButtonKey(name, [](const Edge& e) { return e.wentUp; });
}

void Input::SetButton(std::string name, std::vector<KeyCode> keys) {
    // Done before name is moved from. An empty key list still counts as bound: it reads as not
    // pressed and logs nothing.
    S().warnedButtons.erase(name);
    S().buttons[std::move(name)] = std::move(keys);
}

bool Input::HasButton(std::string_view name) {
    return S().buttons.find(name) != S().buttons.end();
}

}  // namespace engine
