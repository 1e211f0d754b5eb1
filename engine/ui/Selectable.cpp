/*
 * Tracks whether the pointer presses or hovers over a control and colours its target graphic to
 * match. The pointer handlers only record flags; CurrentState ranks them, and ApplyTint, run on
 * enabling, on a press and every frame, moves the tint towards that state's colour.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return _interactable && CanvasGroup::Resolve(GetSceneObject()).interactable;
}

Selectable::State Selectable::CurrentState() const {
    // Disabled outranks the flags, and pressed outranks hovered.
    if (!IsInteractable()) return State::Disabled;
    if (_pressed) return State::Pressed;
    if (_hovered) return State::Highlighted;
    return State::Normal;
}

void Selectable::WhenCreated() {
    // The usual layout: the control's own image is what it tints.
    if (!_targetGraphic.WasAssigned()) _targetGraphic.Reset(GetComponent<Graphic>());
}

void Selectable::WhenEnabled() {
    ApplyTint(true);
}

void Selectable::WhenDisabled() {
    // Forgets the pointer, so a control disabled mid-press does not come back pressed.
    _pressed = _hovered = false;
    if (Graphic* g = _targetGraphic.Get()) g->SetTint(Color::White());
}

void Selectable::EachFrame() {
    ApplyTint(false);
}

void Selectable::ApplyTint(bool instant) {
    Graphic* g = _targetGraphic.Get();
    if (!g) return;
    Color target;
    switch (CurrentState()) {
        case State::Normal:
            target = _colors.normalColor;
            break;
        case State::Highlighted:
            target = _colors.highlightedColor;
            break;
        case State::Pressed:
            target = _colors.pressedColor;
            break;
        case State::Disabled:
            target = _colors.disabledColor;
            break;
    }
    target = target * _colors.colorMultiplier;
    if (instant || _colors.fadeDuration <= 0) {
        _currentTint = target;
    } else {
        float k = Time::UnscaledDeltaTime() / _colors.fadeDuration;
        // Covers a share of the remaining gap each frame, so the fade slows as it nears the
        // target: 0.02 s at a duration of 0.1 closes a fifth.
        _currentTint = Color::Lerp(_currentTint, target, k);
    }
    g->SetTint(_currentTint);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    ApplyTint(true);
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Cleared even when not interactable, so a press cannot outlast its release.
    _pressed = false;
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    _hovered = true;
}
void Selectable::OnPointerExit(const PointerEventData&) {
    _hovered = false;
}

}  // namespace engine
