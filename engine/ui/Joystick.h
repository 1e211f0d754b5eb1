// Joystick: an on-screen stick. Pressing inside the background and dragging moves the handle within
// the background's radius; Horizontal and Vertical read -1..1 (0 inside the dead zone, 0 once released).
#pragma once

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Joystick : public MonoBehaviour,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler {
  public:
    enum class AxisOptions { Both, Horizontal, Vertical };
    SS_CLASS(Joystick, MonoBehaviour)
    SS_FIELDS(_background, _handle, _handleRange, _deadZone, _axisOptions)

    float Horizontal() const { return _input.x; }
    float Vertical() const { return _input.y; }
    Vector2 Direction() const { return _input; }
    bool IsHeld() const { return _held; }
    void SetHandle(RectTransform* h) { _handle.Reset(h); }
    void SetBackground(RectTransform* b) { _background.Reset(b); }
    void SetDeadZone(float d) { _deadZone = d; }
    void SetAxisOptions(AxisOptions a) { _axisOptions = a; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    bool DragsImmediately() const override { return true; }
    void OnDisable() override;

  private:
    RectTransform* Background() const;
    void Move(Vector2 pointer);
    void Release();

    Ref<RectTransform> _background;
    Ref<RectTransform> _handle;
    float _handleRange = 1.0f;
    float _deadZone = 0.0f;
    AxisOptions _axisOptions = AxisOptions::Both;
    Vector2 _input{0};
    bool _held = false;
};

}  // namespace engine

SS_ENUM_NAMES(engine::Joystick::AxisOptions, Both, Horizontal, Vertical)
