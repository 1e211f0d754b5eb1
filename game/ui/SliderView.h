// SliderView: a fraction shown on a slider.
#pragma once

#include "engine/ui/Slider.h"
#include "game/ui/ViewBase.h"

namespace game {

class SliderView : public DirectionalFloatView {
  public:
    SS_CLASS(SliderView, DirectionalFloatView)
    SS_FIELDS(_slider)
    void SetSlider(engine::Slider* s) { _slider.Reset(s); }
    // A slider set before creation is kept, and the search below runs only when none was assigned.
    void WhenCreated() override {
        if (!_slider.WasAssigned()) _slider.Reset(GetComponentInChildren<engine::Slider>(true));
    }
    // The value arrives from SetValue already clamped to 0..1 and inverted if asked: with the
    // direction inverted, 0.25 reaches the slider as 0.75.
    void InternalSetValue(float value) override {
        if (engine::Slider* s = _slider.Get()) s->SetValue(value);
    }

  private:
    engine::Ref<engine::Slider> _slider;
};

}  // namespace game
