/*
 * Maps touches, swipes and keys to command objects. The touch reader runs the pause command on a
 * double tap, and the swipe reader calls that same step first, then adds its own pause and turn
 * rules. The key reader pairs a list of keys with a list of commands by position.
 */
#include "game/gameplay/input/InputReaders.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/input/InputHandler.h"

namespace game {

using engine::Vector2;

void PauseResumeCommand::Execute() {
    EventManager::Invoke(MainEnumEvent::Pause);
}

namespace {
// A missing state handler counts as not started.
bool Started() {
    GameStateHandler* h = GameStateHandler::Instance();
    return h && h->IsStarted();
}
}  // namespace

// Touch ----------------------------------------------------------------------------------------------
void TouchInputReader::EachFrame() {
    if (!Started()) return;
    // Unscaled: a paused game (time scale 0) must still see the double tap that resumes it.
    Step(engine::Input::GetMouseButtonDown(0), engine::Input::GetMouseButton(0),
         engine::Input::GetMouseButtonUp(0), engine::Input::MousePosition(), engine::Time::UnscaledTime());
}

void TouchInputReader::Step(bool wentDown, bool isDown, bool wentUp, Vector2 position, double now) {
    (void)isDown, (void)wentUp;
    if (!wentDown) return;
    LastPosition = position;
    // The time is updated after this test, so each press is compared with the one just before it.
    // With a window of 0.3 s, presses at 10.0, 10.2 and 10.4 run the command twice.
    if (now - _lastClickTime <= _doubleClickTime) PauseResumeCommand.Execute();
    _lastClickTime = now;
}

// Swipe ----------------------------------------------------------------------------------------------
void SwipeInputReader::Step(bool wentDown, bool isDown, bool wentUp, Vector2 position, double now) {
    // Must come first: on a press it sets LastPosition, from which the distances below are
    // measured.
    TouchInputReader::Step(wentDown, isDown, wentUp, position, now);
    if (wentDown) _pausedThisPress = false;
    if (isDown && !wentUp) {
        const float dx = position.x - LastPosition.x, dy = position.y - LastPosition.y;
        // A pointer held still pauses once per press, not on every still frame.
        if (std::fabs(dx) < _tapMaxDistance && std::fabs(dy) < _tapMaxDistance && !_pausedThisPress) {
            _pausedThisPress = true;
            PauseResumeCommand.Execute();
        }
        // Stays in force when the configuration is missing or fails to load.
        ControlType type = ControlType::LeftRigthSwipe;
        try {
            if (InputConfig* c = InputConfig::Instance()) type = c->Type;
        } catch (const ConfigError&) {
        }
        // Both tests are strict, so an exact diagonal turns nothing. A move of 30 across and 10 up
        // suits LeftRigthSwipe only; Taps and SwipeTorsion never suit.
        const bool suits = (type == ControlType::LeftRigthSwipe && std::fabs(dx) > std::fabs(dy)) ||
                           (type == ControlType::UpDownSwipe && std::fabs(dx) < std::fabs(dy));
        if (suits) {
            const float angle = engine::Mathf::DeltaAngle(LastPosition.x, position.x);
            if (dx < -_swipeMinDistance)
                RotateRightCommand.Execute(angle);
            else if (dx > _swipeMinDistance)
                RotateLeftCommand.Execute(angle);
        }
        // Moves along each frame, so _swipeMinDistance applies to one frame's movement, not to the
        // whole swipe.
        LastPosition = position;
    }
    // Runs on each release, whether or not the swipe turned anything.
    if (wentUp) StopRotateCommand.Execute();
}

// Keys -----------------------------------------------------------------------------------------------
void KeyInputReader::AtFirstFrame() {
    Build();
}

void KeyInputReader::Build() {
    // The order must match _commands, as the index alone links the two. The keys are copied, so a
    // later change to a key field needs another Build.
    _keys = {_startGameKey, _pauseResumeKey, _rotateLeftKey, _rotateRightKey, _quickLandKey};
    // The start key has no command: the game starts from its start popup, and a second start
    // while a level runs would restart its enemies and its HUD.
    _commands = {nullptr, &PauseResumeCommand, &RotateLeftCommand, &RotateRightCommand};
}

void KeyInputReader::ReadKeys() {
    // Lets keys be read even before AtFirstFrame has built the lists. The size check below covers
    // _quickLandKey, the fifth key, which has no entry among the four commands.
    if (_keys.empty()) Build();
    for (size_t i = 0; i < _keys.size(); ++i)
        if (engine::Input::GetKeyDown(_keys[i]) && i < _commands.size() && _commands[i])
            _commands[i]->Execute();
}

}  // namespace game
