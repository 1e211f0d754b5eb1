// ButtonMonoTrigger: fires in the frame a named input button goes up or down, or every frame it is held.
#pragma once

#include <string>

#include "engine/input/Input.h"
#include "game/toolkit/triggers/MonoTrigger.h"

namespace game {

class ButtonMonoTrigger : public MonoTrigger {
  public:
    enum class Mode { Up = 0, Down = 1, Hold = 2 };
    SS_CLASS(ButtonMonoTrigger, MonoTrigger)
    SS_FIELDS(_buttonName, _mode)

    void Setup(std::string name, Mode mode) {
        _buttonName = std::move(name);
        _mode = mode;
    }
    bool IsButtonUp() const { return _mode == Mode::Up && engine::Input::GetButtonUp(_buttonName); }
    bool IsButtonDown() const { return _mode == Mode::Down && engine::Input::GetButtonDown(_buttonName); }
    bool IsButtonHeld() const { return _mode == Mode::Hold && engine::Input::GetButton(_buttonName); }
    void EachFrame() override {
        if (IsButtonUp() || IsButtonDown() || IsButtonHeld()) FireAction();
    }

  private:
    std::string _buttonName = "Fire 1";
    Mode _mode = Mode::Up;
};

}  // namespace game

SS_ENUM_NAMES(game::ButtonMonoTrigger::Mode, Up, Down, Hold)
