// Slider: a value between _minValue and _maxValue set by pressing or dragging along the track.
// The _fillRect stretches from the start to the value; the _handleRect sits at the value.
#pragma once

#include "engine/core/CallbackList.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Changes to the range or to rounding go through SetValue and may notify; changes to the direction
// or the rectangles only redraw.
class Slider : public Selectable, public IDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    SS_CLASS(Slider, Selectable)
    SS_FIELDS(_fillRect, _handleRect, _direction, _minValue, _maxValue, _wholeNumbers, _value,
              _onValueChanged)
    SS_METHODS(SetValue)

    float Value() const { return _value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n);
    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    void SetRange(float mn, float mx);
    bool WholeNumbers() const { return _wholeNumbers; }
    // Turning this on rounds the current value at once, so 2.6 in a range of 0 to 10 becomes 3 and
    // listeners are told. Turning it off keeps the 3, as the fraction is not stored.
    void SetWholeNumbers(bool w) {
        _wholeNumbers = w;
        SetValue(_value);
    }
    Direction GetDirection() const { return _direction; }
    // The value stays as it is; only the axis and the end it is measured from change.
    void SetDirection(Direction d) {
        _direction = d;
        UpdateVisuals();
    }
    // The previous rectangle keeps the anchors last written to it.
    void SetFillRect(UiRect* r) {
        _fillRect.Reset(r);
        UpdateVisuals();
    }
    void SetHandleRect(UiRect* r) {
        _handleRect.Reset(r);
        UpdateVisuals();
    }
    CallbackList<float>& OnValueChanged() { return _onValueChanged; }

    void WhenEnabled() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool DragsImmediately() const override { return true; }

  private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    // Takes a world-space point, which the track's WorldToLocal converts.
    void SetFromPointer(Vector2 p);

    Ref<UiRect> _fillRect;
    Ref<UiRect> _handleRect;
    Direction _direction = Direction::LeftToRight;
    // May be larger than _maxValue, since Clamp sorts the two ends.
    float _minValue = 0;
    float _maxValue = 1;
    bool _wholeNumbers = false;
    float _value = 0;
    CallbackList<float> _onValueChanged;
};

}  // namespace engine

SS_ENUM_NAMES(engine::Slider::Direction, LeftToRight, RightToLeft, BottomToTop, TopToBottom)
