// Joystick: an on-screen stick. Pressing inside the background and dragging moves the handle within
// the background's radius; Horizontal and Vertical read -1..1 (0 inside the dead zone, 0 once released).
#pragma once

#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Joystick : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
  public:
    enum class AxisOptions { Both, Horizontal, Vertical };
    SS_CLASS(Joystick, Behaviour)
    SS_FIELDS(_background, _handle, _handleRange, _deadZone, _axisOptions)

    float Horizontal() const { return _input.x; }
    float Vertical() const { return _input.y; }
    // Its length stays within 1, since Move scales longer pushes back to the unit circle.
    Vector2 Direction() const { return _input; }
    // Tells a press resting in the dead zone from no press at all, as both read zero.
    bool IsHeld() const { return _held; }
    void SetHandle(UiRect* h) { _handle.Reset(h); }
    void SetBackground(UiRect* b) { _background.Reset(b); }
    // A share of the background's half size, not a distance: 0.2 on a 200-wide background ignores
    // the first 20 units sideways.
    void SetDeadZone(float d) { _deadZone = d; }
    void SetAxisOptions(AxisOptions a) { _axisOptions = a; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    bool DragsImmediately() const override { return true; }
    void WhenDisabled() override;

  private:
    UiRect* Background() const;
    void Move(Vector2 pointer);
    void Release();

    // When empty, the UiRect on the joystick's own object is used.
    Ref<UiRect> _background;
    Ref<UiRect> _handle;
    // Scales how far the handle travels, leaving the reading unchanged: at 0.5 a full push moves
    // it half the radius.
    float _handleRange = 1.0f;
    float _deadZone = 0.0f;
    AxisOptions _axisOptions = AxisOptions::Both;
    Vector2 _input{0};
    bool _held = false;
};

}  // namespace engine

SS_ENUM_NAMES(engine::Joystick::AxisOptions, Both, Horizontal, Vertical)
