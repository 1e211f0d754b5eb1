// Input readers: pointer gestures and keys turned into commands. No game code reads them;
// assets/Scenes/InputReaders.json shows them.
//
// Index
//   IInputReader       the interface of a reader
//   TouchInputReader   a double tap (second press within _doubleClickTime) pauses or resumes
//   SwipeInputReader   + a held still pointer pauses once per press; a sideways (or upward) swipe
//                      turns left or right; letting go stops turning
//   KeyInputReader     keys: pause (Space), turn left / right (arrows); Return and Down have no
//                      command
#pragma once

#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"
#include "game/gameplay/input/InputCommands.h"

namespace game {

class IInputReader {
  public:
    virtual ~IInputReader() = default;
};

class TouchInputReader : public engine::Behaviour, public IInputReader {
  public:
    SS_CLASS(TouchInputReader, engine::Behaviour)
    SS_FIELDS(_tapMaxDistance, _doubleClickTime)

    float _tapMaxDistance = 0.1f;
    float _doubleClickTime = 0.2f;
    game::PauseResumeCommand PauseResumeCommand;
    engine::Vector2 LastPosition{0};

    // One frame with this pointer state (each frame calls it with the primary pointer's).
    virtual void Step(bool wentDown, bool isDown, bool wentUp, engine::Vector2 position, double now);

  protected:
    void EachFrame() override;
    // No press yet: the first press of a run is never the second of a double tap.
    double _lastClickTime = -std::numeric_limits<double>::infinity();
};

class SwipeInputReader : public TouchInputReader {
  public:
    SS_CLASS(SwipeInputReader, TouchInputReader)
    SS_FIELDS(_swipeMinDistance)

    float _swipeMinDistance = 12;
    RotateCommand RotateLeftCommand;
    RotateCommand RotateRightCommand;
    RotateCommand StopRotateCommand;

    void Step(bool wentDown, bool isDown, bool wentUp, engine::Vector2 position, double now) override;

  private:
    bool _pausedThisPress = false;
};

class KeyInputReader : public engine::Behaviour, public IInputReader {
  public:
    SS_CLASS(KeyInputReader, engine::Behaviour)
    SS_FIELDS(_startGameKey, _pauseResumeKey, _rotateLeftKey, _rotateRightKey, _quickLandKey)

    engine::KeyCode _startGameKey = engine::KeyCode::Return;
    engine::KeyCode _pauseResumeKey = engine::KeyCode::Space;
    engine::KeyCode _rotateLeftKey = engine::KeyCode::LeftArrow;
    engine::KeyCode _rotateRightKey = engine::KeyCode::RightArrow;
    engine::KeyCode _quickLandKey = engine::KeyCode::DownArrow;

    game::PauseResumeCommand PauseResumeCommand;
    RotateCommand RotateLeftCommand;
    RotateCommand RotateRightCommand;
    RotateCommand StopRotateCommand;

    // Runs the command of every key in the list that went down this frame.
    void ReadKeys();
    size_t KeyCount() const { return _keys.size(); }
    size_t CommandCount() const { return _commands.size(); }

  protected:
    void AtFirstFrame() override;
    void EachFrame() override { ReadKeys(); }

  private:
    void Build();
    std::vector<engine::KeyCode> _keys;
    std::vector<ICommand*> _commands;  // at the place of its key; null: the key has no command
};

}  // namespace game
