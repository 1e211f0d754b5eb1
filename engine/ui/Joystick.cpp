/*
 * Turns a press and its drag into a stick reading and a handle position. Press and drag both go
 * through Move, which measures the pointer from the background's centre as a share of its half
 * size. Lifting the pointer or disabling the component goes through Release, which zeroes both.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiRect* Joystick::Background() const {
    if (UiRect* b = _background.Get()) return b;
    return GetComponent<UiRect>();
}

void Joystick::Move(Vector2 pointer) {
    UiRect* bg = Background();
    if (!bg) return;
    Rect r = bg->LocalRect();
    Vector2 centre = r.Center();
    Vector2 radius{std::max(r.width * 0.5f, 1e-3f), std::max(r.height * 0.5f, 1e-3f)};
    Vector2 v = (bg->WorldToLocal(pointer) - centre) / radius;
    if (_axisOptions == AxisOptions::Horizontal) v.y = 0;
    if (_axisOptions == AxisOptions::Vertical) v.x = 0;
    float m = glm::length(v);
    if (m > 1.0f) v /= m;
    // m is the length before the cap. Values above the dead zone are not rescaled: with 0.2, a
    // push of 0.25 still reads 0.25.
    if (m < _deadZone) v = {0, 0};
    _input = {std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)};
    if (UiRect* h = _handle.Get()) h->SetAnchoredPosition(_input * radius * _handleRange);
}

void Joystick::Release() {
    _held = false;
    _input = {0, 0};
    if (UiRect* h = _handle.Get()) h->SetAnchoredPosition({0, 0});
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    _held = true;
    Move(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
    if (_held) Move(e.position);
}

void Joystick::OnPointerUp(const PointerEventData&) {
    Release();
}
void Joystick::WhenDisabled() {
    Release();
}

}  // namespace engine
