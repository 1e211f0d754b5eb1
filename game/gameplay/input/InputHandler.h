// One-finger input: the primary pointer's position, whether it counts as held and the direction
// of its movement in this frame, polled by other components; four pointer events on the bus.
//
// Index
//   ControlType, InputConfig   thresholds, camera smoothing and the control scheme
//   SysUtils                   the target resolution that drag distances are scaled against
//   InputHandler               PointerPos, IsPointerHeld, GetDirection
//   InputConfigChanger         a small in-game tuning panel
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/InRange.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/core/config/ObjectConfig.h"
#include "game/core/config/StaticInstance.h"

namespace game {

enum class ControlType : int { Taps = 0, LeftRigthSwipe = 1, UpDownSwipe = 2, SwipeTorsion = 3 };

class InputConfig : public ObjectConfig<InputConfig> {
  public:
    SS_CLASS(InputConfig, ObjectConfig<InputConfig>)
    SS_FIELDS(Sensetivity, Type, HoldThreshold, MoveThreshold, CheckScreenSize, CameraSmoothing)
    // Bounded so that a slip of the designer's hand (or the tuning panel) cannot freeze the aim.
    engine::InRange<float, 0, 100> Sensetivity = 1.0f;
    ControlType Type = ControlType::Taps;
    engine::InRange<float, 0, 10> HoldThreshold = 0.15f;
    engine::InRange<float, 0, 1000> MoveThreshold = 2.0f;
    bool CheckScreenSize = true;
    engine::InRange<float, 0, 1000> CameraSmoothing = 10.0f;
};

class SysUtils : public StaticInstance<SysUtils> {
  public:
    SS_CLASS(SysUtils, StaticInstance<SysUtils>)
    SS_FIELDS()
    static inline float targetWidth = 1080;
    static inline float targetHeight = 1920;
    static float GetFloatValueProportionatelyTargetScreenWidth(float value);
    static float GetFloatValueProportionatelyTargetScreenHeight(float value);
};

class InputHandler : public MonoSingleton<InputHandler> {
  public:
    SS_CLASS(InputHandler, MonoSingleton<InputHandler>)
    SS_FIELDS()

    engine::Vector2 PointerPos() const { return _pointerPos; }
    bool IsPointerHeld() const { return _isPointerHeld; }
    engine::Vector2 GetDirection() const { return _direction; }
    float PointerDuration() const { return _pointerDuration; }

    // One frame of the rules (EachFrame calls it; tests may with their own pointer state).
    void Step(bool wentDown, bool isDown, bool wentUp, engine::Vector2 position, float dt);

  protected:
    void AtFirstFrame() override;
    void EachFrame() override;

  private:
    InputConfig* Config();
    float _pointerDuration = 0;
    engine::Vector2 _lastPointerPos{0};
    engine::Ref<InputConfig> _inputConfig;
    engine::Vector2 _pointerPos{0};
    bool _isPointerHeld = false;
    engine::Vector2 _direction{0};
};

class InputConfigChanger : public engine::Behaviour {
  public:
    SS_CLASS(InputConfigChanger, engine::Behaviour)
    SS_FIELDS(_switchButton, _moveThresholdInputField, _smoothingInputField, _inputConfig)
    void Switch();
    void OnMoveThresholdChanged(std::string text);
    void OnSmoothingChanged(std::string text);

    engine::Ref<engine::Button> _switchButton;
    engine::Ref<engine::InputField> _moveThresholdInputField;
    engine::Ref<engine::InputField> _smoothingInputField;
    engine::Ref<InputConfig> _inputConfig;

  protected:
    void AtFirstFrame() override;
};

}  // namespace game

SS_ENUM_NAMES(game::ControlType, Taps, LeftRigthSwipe, UpDownSwipe, SwipeTorsion)
