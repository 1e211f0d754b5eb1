/*
 * Keeps a bounded number and mirrors it in the anchors of a fill and a handle rectangle. A press
 * or drag becomes a fraction of the track, then a value, and ends in Set, as the value setters do.
 * Set clamps, stores, redraws and only then calls listeners, so a callback already sees the new
 * value and visuals.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::Clamp(float v) const {
    // std::clamp needs its bounds in order, so a range given as 10 to 0 is sorted first.
    float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetRange(float mn, float mx) {
    _minValue = mn;
    _maxValue = mx;
    // Re-applies the value to the new range: 8 becomes 5, with a notification, when 0..10 shrinks
    // to 0..5.
    SetValue(_value);
}

float Slider::NormalizedValue() const {
    if (Mathf::Approximately(_minValue, _maxValue)) return 0.0f;
    return Mathf::InverseLerp(_minValue, _maxValue, _value);
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Mathf::Lerp(_minValue, _maxValue, n));
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    // Compared after clamping, so dragging on past the end of the track does not notify again.
    bool changed = v != _value;
    _value = v;
    UpdateVisuals();
    if (changed && notify) _onValueChanged.Invoke(_value);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::WhenEnabled() {
    Selectable::WhenEnabled();
    // Bypasses Set, so correcting the value on enabling calls no listeners.
    _value = Clamp(_value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    bool horizontal = _direction == Direction::LeftToRight || _direction == Direction::RightToLeft;
    bool reversed = _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    int axis = horizontal ? 0 : 1;
    if (UiRect* fill = _fillRect.Get()) {
        Vector2 mn = fill->AnchorMin(), mx = fill->AnchorMax();
        if (reversed) {
            // A reversed fill grows from the far end: n = 0.25 covers 0.75 to 1.
            mn[axis] = 1 - n;
            mx[axis] = 1;
        } else {
            mn[axis] = 0;
            mx[axis] = n;
        }
        fill->SetAnchors(mn, mx);
    }
    if (UiRect* handle = _handleRect.Get()) {
        Vector2 mn = handle->AnchorMin(), mx = handle->AnchorMax();
        mn[axis] = mx[axis] = reversed ? 1 - n : n;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(Vector2 p) {
    // The track is the fill's (or handle's) parent rectangle, else the slider itself.
    UiRect* track = nullptr;
    // The fill itself resizes with the value, so its parent serves as the ruler.
    if (UiRect* f = _fillRect.Get()) track = f->ParentRect();
    if (!track)
        if (UiRect* h = _handleRect.Get()) track = h->ParentRect();
    if (!track) track = GetComponent<UiRect>();
    if (!track) return;
    Vector2 local = track->WorldToLocal(p);
    Rect r = track->LocalRect();
    bool horizontal = _direction == Direction::LeftToRight || _direction == Direction::RightToLeft;
    // LocalRect is relative to the pivot: x = -50 in a rectangle starting at -100 and 200 wide
    // gives 0.25.
    float n = horizontal ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                         : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    if (_direction == Direction::RightToLeft || _direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(std::clamp(n, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (!IsInteractable()) return;
    SetFromPointer(e.position);
}

}  // namespace engine
