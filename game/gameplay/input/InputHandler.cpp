/*
 * Turns the primary pointer into polled state and bus events, and lets a small panel tune the
 * thresholds at run time. Each frame of a started, unpaused game EachFrame passes the pointer to
 * Step, which handles press, movement and release in that order. InputConfigChanger writes into
 * the configuration, and Step reads its thresholds afresh on each call, so an accepted edit needs
 * no restart.
 */
#include "game/gameplay/input/InputHandler.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/GameStateHandler.h"

namespace game {

using engine::Vector2;

float SysUtils::GetFloatValueProportionatelyTargetScreenWidth(float value) {
    if (value == 0.0f) return 0.0f;
    return value * static_cast<float>(engine::Screen::Width()) / targetWidth;
}
float SysUtils::GetFloatValueProportionatelyTargetScreenHeight(float value) {
    if (value == 0.0f) return 0.0f;
    return value * static_cast<float>(engine::Screen::Height()) / targetHeight;
}

// Looks the configuration up whenever the reference is empty, so Step also works before
// AtFirstFrame. The result can be null, and Step checks for that.
InputConfig* InputHandler::Config() {
    if (!_inputConfig) _inputConfig = InputConfig::Instance();
    return _inputConfig.Get();
}

void InputHandler::AtFirstFrame() {
    engine::Input::SetMultiTouchEnabled(false);
    Config();
}

void InputHandler::EachFrame() {
    GameStateHandler* state = GameStateHandler::Instance();
    // No step runs before the start or under a pause, so no pointer events go out then.
    if (!state || !state->IsStarted() || state->IsPaused()) return;
    Step(engine::Input::GetMouseButtonDown(0), engine::Input::GetMouseButton(0),
         engine::Input::GetMouseButtonUp(0), engine::Input::MousePosition(), engine::Time::DeltaTime());
}

void InputHandler::Step(bool wentDown, bool isDown, bool wentUp, Vector2 position, float dt) {
    InputConfig* cfg = Config();
    if (wentDown) {
        EventManager::Invoke(InputEvents::PointerDown, position);
        // Starting from the press position makes the first delta zero instead of a jump from where
        // the previous touch ended.
        _lastPointerPos = position;
    }
    if (isDown || wentDown) {
        _pointerDuration += dt;
        // The flag limits PointerHoldBegin to one per hold. Without a configuration a press never
        // counts as held.
        if (!_isPointerHeld && cfg && _pointerDuration > cfg->HoldThreshold) {
            _isPointerHeld = true;
            EventManager::Invoke(InputEvents::PointerHoldBegin);
        }
        _pointerPos = position;
        Vector2 delta = _pointerPos - _lastPointerPos;
        if (cfg && cfg->CheckScreenSize) {
            delta.x = SysUtils::GetFloatValueProportionatelyTargetScreenWidth(delta.x);
            delta.y = SysUtils::GetFloatValueProportionatelyTargetScreenHeight(delta.y);
        }
        const float threshold = cfg ? cfg->MoveThreshold.Value() : 0.0f;
        const float length = glm::length(delta);
        // With a threshold of 2, a scaled delta of (3, 4) has length 5 and gives (0.6, 0.8), while
        // (1, 1) is too short and gives zero. The separate zero test matters when the threshold is
        // 0, where 0 / 0 would give NaN.
        _direction = length < threshold || length == 0.0f ? Vector2(0) : delta / length;
        // Movement is measured from frame to frame, not from the press, so a drag slower than the
        // threshold per frame yields no direction.
        _lastPointerPos = _pointerPos;
    }
    if (wentUp) {
        // Raised before the direction and position are cleared below, and before PointerHoldEnd.
        EventManager::Invoke(InputEvents::PointerUp, position);
        _direction = Vector2(0);
        if (_isPointerHeld) {
            _pointerDuration = 0;
            _isPointerHeld = false;
            EventManager::Invoke(InputEvents::PointerHoldEnd);
        }
        _pointerPos = Vector2(0);
    }
}

// --- InputConfigChanger ----------------------------------------------------------------------------
namespace {
// The whole text must be one number the field accepts ("1.5abc" is not 1.5); a refused text
// leaves the value as it was and says why.
template <class Field>
bool ParseDecimal(const std::string& text, Field& out, const char* field) {
    // from_chars does not skip leading spaces and would stop at trailing ones, so both are trimmed
    // first.
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    float v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // Blank text and numbers too large for a float set ec; trailing characters leave ptr short of
    // last.
    if (ec != std::errc() || ptr == first || ptr != last) {
        SS_LOG_WARN("InputConfig {}: '{}' is not a number; kept {}", field, text, static_cast<float>(out));
        return false;
    }
    // The range is checked before the assignment, so a refused number never reaches the field.
    if (std::string why = Field::Problem(v); !why.empty()) {
        SS_LOG_WARN("InputConfig {}: {}; kept {}", field, why, static_cast<float>(out));
        return false;
    }
    out = v;
    return true;
}
}  // namespace

void InputConfigChanger::AtFirstFrame() {
    _inputConfig = InputConfig::Instance();
    if (engine::Button* b = _switchButton.Get())
        b->OnClick().AddListener({this, &InputConfigChanger::Switch});
    if (engine::InputField* f = _moveThresholdInputField.Get())
        f->OnValueChanged().AddListener({this, &InputConfigChanger::OnMoveThresholdChanged});
    if (engine::InputField* f = _smoothingInputField.Get())
        f->OnValueChanged().AddListener({this, &InputConfigChanger::OnSmoothingChanged});
}

void InputConfigChanger::Switch() {
    if (InputConfig* c = _inputConfig.Get()) c->CheckScreenSize = !c->CheckScreenSize;
}
// Runs as the text changes, so a field emptied while typing is refused and the last accepted value
// stays in force.
void InputConfigChanger::OnMoveThresholdChanged(std::string text) {
    if (InputConfig* c = _inputConfig.Get()) ParseDecimal(text, c->MoveThreshold, "MoveThreshold");
}
void InputConfigChanger::OnSmoothingChanged(std::string text) {
    if (InputConfig* c = _inputConfig.Get()) ParseDecimal(text, c->CameraSmoothing, "CameraSmoothing");
}

}  // namespace game
