/*
 * Turns pointer or joystick state into a Value that is refreshed each frame while the game is
 * started. The base Step stores the frame's pointer state, runs the press and release hooks, then
 * calls UpdateValue, where each provider applies its own rule. Hold builds on the tap's timer,
 * while swipe and joystick compute Value anew each frame.
 */
#include "game/gameplay/input/InputProviders.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/input/InputHandler.h"

namespace game {

using engine::Vector2;

// Read on each call, so edits take effect at once; a missing or failing configuration gives the
// neutral factor 1.
float InputSensetivity() {
    try {
        if (InputConfig* c = InputConfig::Instance()) return c->Sensetivity;
    } catch (const ConfigError&) {
    }
    return 1.0f;
}

template <class T>
bool InputProviderBase<T>::IsActive() {
    GameStateHandler* h = GameStateHandler::Instance();
    return h && h->IsStarted();
}

template <class T>
void InputProviderBase<T>::EachFrame() {
    if (!IsActive()) return;
    Step(engine::Input::GetMouseButtonDown(0), engine::Input::GetMouseButton(0),
         engine::Input::GetMouseButtonUp(0), engine::Input::MousePosition(), engine::Time::DeltaTime());
}

template <class T>
void InputProviderBase<T>::Step(bool wentDown, bool isDown, bool wentUp, Vector2 position, float dt) {
    // Stored before the hooks run, because they read these fields instead of taking parameters.
    _pointer = position;
    _isDown = isDown;
    _wentUp = wentUp;
    _dt = dt;
    if (wentDown) OnPonterDown();
    if (wentUp) OnPointerUp();
    UpdateValue();
}

// The template bodies live in this .cpp, so a provider with another value type needs its own
// instantiation here to link.
template class InputProviderBase<float>;
template class InputProviderBase<Vector2>;

// Tap ------------------------------------------------------------------------------------------------
void TapInputProvider::OnPonterDown() {
    IsPointerDown = true;
    StartTap();
}

void TapInputProvider::StartTap() {
    _tapping = true;
    _tapElapsed = 0;
    // Fixed for the whole tap; a sensitivity change midway applies from the next one.
    _tapStep = InputSensetivity() * _tapSensetivityMultiplier;
}

void TapInputProvider::AdvanceTap() {
    if (!_tapping) return;
    // With 0.1 s and frames of 0.04 s, three frames add a step, and the fourth finds 0.12 elapsed
    // and clears the value.
    if (_tapElapsed < minumumTapDuration) {
        Value += _tapStep;
        _tapElapsed += _dt;
        return;
    }
    _tapping = false;
    ClearInput();
}

// Hold -----------------------------------------------------------------------------------------------
void HoldInputProvider::OnPonterDown() {
    _isHeld = false;
    IsPointerDown = true;
    _pressedTime = 0;
    StartTap();
}

void HoldInputProvider::OnPointerUp() {
    if (_isHeld) {
        ClearInput();
        _isHeld = false;  // a released hold adds nothing more
    } else {
        // A press too short to be a hold gets a full tap duration counted from its release.
        StartTap();
    }
}

void HoldInputProvider::UpdateValue() {
    AdvanceTap();
    if (_isDown && !_wentUp) {
        _pressedTime += _dt;
        if (_pressedTime < minumumTapDuration) return;
        _isHeld = true;
    }
    if (_isHeld) {
        // Otherwise the next AdvanceTap would find the tap expired and clear what the hold has
        // built up.
        StopTap();
        Value += InputSensetivity() * _holdSensetivityMultiplier;
    }
}

// Swipe ----------------------------------------------------------------------------------------------
engine::Camera* SwipeInputProvider::Cam() {
    if (!_camera) _camera = engine::Camera::Main();
    return _camera.Get();
}

void SwipeInputProvider::OnPonterDown() {
    IsPointerDown = true;
    if (engine::Camera* c = Cam()) _startRay = c->ScreenPointToRay(_pointer);
}

void SwipeInputProvider::UpdateValue() {
    engine::Camera* c = Cam();
    if (!IsPointerDown || !c) return;
    // The ray goes through the middle column, which keeps the pointer's x out of it.
    const engine::Ray r =
        c->ScreenPointToRay(Vector2(static_cast<float>(engine::Screen::Width()) * 0.5f, _pointer.y));
    const float d = glm::clamp(r.GetPoint(5).y - _startRay.GetPoint(5).y, -1.0f, 1.0f);
    // At sensitivity 1 and a limit of 30, a rise of 0.1 gives 10, and a rise of 0.5 gives 50, cut
    // to 30.
    Value = glm::clamp(d * InputSensetivity() * 100.0f, -_maxValue, _maxValue);
    // The next frame compares with this ray, so Value reflects movement per frame.
    _startRay = r;
}

// Joystick -------------------------------------------------------------------------------------------
Vector2 JoystickInputProvider::Direction(Vector2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-6f ? v / len : Vector2(0);
}

void JoystickInputProvider::UpdateValue() {
    engine::Joystick* j = _joystick.Get();
    if (!IsPointerDown || !j) return;
    // Only the direction survives: a half-pushed stick gives the same value as a fully pushed one.
    Value = Direction({j->Horizontal() * _directions.x, j->Vertical() * _directions.y}) * InputSensetivity();
}

}  // namespace game
