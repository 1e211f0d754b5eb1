// Commands the input readers run: pausing and resuming is the only one with an effect; the turn
// and move commands only remember what they were last asked for (a scheme that uses them reads it).
//
// Index
//   ICommand             Execute
//   PauseResumeCommand   raises MainEnumEvent.Pause
//   RotateCommand        _angle; Execute(angle) remembers the angle; Count, LastAngle
//   MoveCommand          _movement; Count
#pragma once

#include "engine/core/Math.h"

namespace game {

class ICommand {
  public:
    virtual ~ICommand() = default;
    virtual void Execute() = 0;
};

class PauseResumeCommand : public ICommand {
  public:
    void Execute() override;
};

class RotateCommand : public ICommand {
  public:
    RotateCommand() = default;
    explicit RotateCommand(float angle) : _angle(angle) {}
    void Execute() override { Execute(_angle); }
    void Execute(float angle) {
        LastAngle = angle;
        ++Count;
    }
    float Angle() const { return _angle; }
    int Count = 0;
    float LastAngle = 0;

  private:
    float _angle = 0;
};

class MoveCommand : public ICommand {
  public:
    MoveCommand() = default;
    explicit MoveCommand(engine::Vector3 movement) : _movement(movement) {}
    void Execute() override { ++Count; }
    engine::Vector3 Movement() const { return _movement; }
    int Count = 0;

  private:
    engine::Vector3 _movement{0};
};

}  // namespace game
