// Fill views: a fraction shown as an image's fill amount.
//
// Index
//   ImageFillView        a filled image; a full view (value about 1) hides itself through its root
//   CircleFillView       radial over 360 degrees
//   SemicircleFillView   radial over 180 degrees
//   TweenImageFillView   fills smoothly over _duration with _ease, then reports the value
#pragma once

#include <functional>

#include "engine/anim/Tween.h"
#include "engine/ui/Image.h"
#include "game/ui/ViewBase.h"

namespace game {

class ImageFillView : public DirectionalFloatView {
  public:
    SS_CLASS(ImageFillView, DirectionalFloatView)
    SS_FIELDS(FillingImage)

    engine::Ref<engine::Image> FillingImage;

    void WhenCreated() override;
    virtual void Prepare();
    void InternalSetValue(float value) override {
        if (engine::Image* i = FillingImage.Get()) i->SetFillAmount(value);
    }
    void OnValueChanged(float value) override {
        if (engine::Mathf::Approximately(value, 1.0f)) Disable();
    }
    void Clear() override {
        if (engine::Image* i = FillingImage.Get()) i->SetFillAmount(0.0f);
        SetValue(0.0f);
    }
};

class CircleFillView : public ImageFillView {
  public:
    SS_CLASS(CircleFillView, ImageFillView)
    SS_FIELDS()
    void Prepare() override;
};

class SemicircleFillView : public CircleFillView {
  public:
    SS_CLASS(SemicircleFillView, CircleFillView)
    SS_FIELDS()
    void Prepare() override;
};

class TweenImageFillView : public ImageFillView {
  public:
    SS_CLASS(TweenImageFillView, ImageFillView)
    SS_FIELDS(_duration, _ease)

    void SetDuration(float d) { _duration = d; }
    void SetEase(engine::Ease e) { _ease = e; }
    void SetValue(float value) override { SetValue(value, _duration, nullptr); }
    void SetValue(float value, std::function<void()> onComplete) {
        SetValue(value, _duration, std::move(onComplete));
    }
    void SetValue(float value, float duration, std::function<void()> onComplete);
    void SetValueInstantly(float value);
    bool IsFilling() const { return _fill.IsActive(); }
    void WhenDestroyed() override { _fill.Kill(); }

  private:
    float _duration = 0.3f;
    engine::Ease _ease = engine::Ease::Unset;
    engine::TweenHandle _fill;
};

}  // namespace game
