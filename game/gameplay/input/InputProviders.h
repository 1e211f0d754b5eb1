// Input providers: the primary pointer (or an on-screen joystick) turned into a value updated each
// frame while the game is started. No game code reads them; assets/Scenes/Joystick.json shows them.
//
// Index
//   InputProviderBase<T>     Value, IsPointerDown, OnPonterDown, UpdateValue, ClearInput, IsActive
//   TapInputProvider         a tap adds Sensetivity x multiplier each frame for minumumTapDuration
//   HoldInputProvider        a hold past minumumTapDuration adds the hold step each frame
//   SwipeInputProvider       the pointer's vertical swipe as a value within +-_maxValue
//   JoystickInputProvider    the stick's direction (unit length, or zero) x Sensetivity
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/Joystick.h"

namespace game {

template <class T>
class InputProviderBase : public engine::Behaviour {
  public:
    SS_CLASS(InputProviderBase, engine::Behaviour)
    SS_FIELDS()

    T Value{};
    bool IsPointerDown = false;

    virtual void OnPonterDown() = 0;
    virtual void UpdateValue() = 0;
    virtual void ClearInput() {
        Value = T{};
        IsPointerDown = false;
    }
    // While the game is started.
    static bool IsActive();

    // One frame with this pointer state (each frame calls it with the primary pointer's).
    void Step(bool wentDown, bool isDown, bool wentUp, engine::Vector2 position, float dt);

  protected:
    void EachFrame() override;
    virtual void OnPointerUp() { ClearInput(); }
    engine::Vector2 _pointer{0};
    bool _isDown = false;
    bool _wentUp = false;
    float _dt = 0;
};

// The input configuration's sensitivity (1 without one).
float InputSensetivity();

class TapInputProvider : public InputProviderBase<float> {
  public:
    SS_CLASS(TapInputProvider, InputProviderBase<float>)
    SS_FIELDS(minumumTapDuration, _tapSensetivityMultiplier)

    float minumumTapDuration = 0.1f;
    float _tapSensetivityMultiplier = 1;

    void OnPonterDown() override;
    void UpdateValue() override { AdvanceTap(); }
    bool IsTapping() const { return _tapping; }

  protected:
    // A tap runs out by itself; letting go changes nothing.
    void OnPointerUp() override {}
    // Starts (or restarts) a tap. The running tap is a small state advanced each frame rather
    // than a timed routine, so a tap allocates nothing.
    void StartTap();
    void StopTap() { _tapping = false; }
    void AdvanceTap();

  private:
    bool _tapping = false;
    float _tapElapsed = 0;
    float _tapStep = 0;
};

class HoldInputProvider : public TapInputProvider {
  public:
    SS_CLASS(HoldInputProvider, TapInputProvider)
    SS_FIELDS(_holdSensetivityMultiplier)

    float _holdSensetivityMultiplier = 1;
    bool IsHeld() const { return _isHeld; }

    void OnPonterDown() override;
    void UpdateValue() override;

  protected:
    void OnPointerUp() override;

  private:
    bool _isHeld = false;
    float _pressedTime = 0;
};

class SwipeInputProvider : public InputProviderBase<float> {
  public:
    SS_CLASS(SwipeInputProvider, InputProviderBase<float>)
    SS_FIELDS(_camera, _maxValue)

    engine::Ref<engine::Camera> _camera;
    float _maxValue = 30;

    void OnPonterDown() override;
    void UpdateValue() override;

  private:
    engine::Camera* Cam();
    engine::Ray _startRay;
};

class JoystickInputProvider : public InputProviderBase<engine::Vector2> {
  public:
    SS_CLASS(JoystickInputProvider, InputProviderBase<engine::Vector2>)
    SS_FIELDS(_joystick, _directions)

    engine::Ref<engine::Joystick> _joystick;
    engine::Vector2 _directions{1, 1};

    void OnPonterDown() override { IsPointerDown = true; }
    void UpdateValue() override;
    // The unit vector of (x, y), or zero for a centred stick (no NaN).
    static engine::Vector2 Direction(engine::Vector2 v);
};

}  // namespace game
