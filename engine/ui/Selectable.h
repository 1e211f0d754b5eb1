// Selectable: the base of the controls the pointer presses (buttons, toggles, sliders, input fields).
// It tints its target graphic for the normal, highlighted, pressed and disabled looks (fading over
// _colors.fadeDuration of real time) and knows whether it may be used: its own _interactable flag and
// every transparency group above it.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct ColorBlock : public Reflectable {
    SS_CLASS(ColorBlock, Reflectable)
    SS_FIELDS(normalColor, highlightedColor, pressedColor, disabledColor, colorMultiplier, fadeDuration)
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    enum class State { Normal, Highlighted, Pressed, Disabled };
    SS_CLASS(Selectable, Behaviour)
    SS_FIELDS(_interactable, _targetGraphic, _colors)
    SS_METHODS(SetInteractable)

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool v) { _interactable = v; }
    // Own flag and the transparency groups above.
    bool IsInteractable() const;
    Graphic* TargetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* g) { _targetGraphic.Reset(g); }
    ColorBlock& Colors() { return _colors; }
    State CurrentState() const;
    bool IsPressed() const { return _pressed; }

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void EachFrame() override;

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerEnter(const PointerEventData&) override;
    void OnPointerExit(const PointerEventData&) override;

  protected:
    void ApplyTint(bool instant);

  private:
    bool _interactable = true;
    Ref<Graphic> _targetGraphic;
    ColorBlock _colors;
    bool _pressed = false, _hovered = false;
    Color _currentTint = Color::White();
};

}  // namespace engine

SS_ENUM_NAMES(engine::Selectable::State, Normal, Highlighted, Pressed, Disabled)
