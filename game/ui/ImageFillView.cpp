/*
 * Drives an image's fill amount, either at once or through a tween. WhenCreated finds the image if
 * none was assigned, then the virtual Prepare sets its fill style. In the tweened view a new value
 * first kills the running tween, and the value is reported through OnValueChanged once reached,
 * which hides the view at about 1.
 */
#include "game/ui/ImageFillView.h"

namespace game {

void ImageFillView::WhenCreated() {
    if (!FillingImage.WasAssigned()) FillingImage.Reset(GetComponentInChildren<engine::Image>(true));
    Prepare();
}

void ImageFillView::Prepare() {
    if (engine::Image* i = FillingImage.Get()) i->SetType(engine::Image::Type::Filled);
}

void CircleFillView::Prepare() {
    if (engine::Image* i = FillingImage.Get()) {
        i->SetType(engine::Image::Type::Filled);
        i->SetFillMethod(engine::Image::FillMethod::Radial360);
    }
}

void SemicircleFillView::Prepare() {
    if (engine::Image* i = FillingImage.Get()) {
        i->SetType(engine::Image::Type::Filled);
        i->SetFillMethod(engine::Image::FillMethod::Radial180);
    }
}

void TweenImageFillView::SetValue(float value, float duration, std::function<void()> onComplete) {
    _fill.Kill();
    engine::Image* image = FillingImage.Get();
    if (!image) {
        // Nothing to fill: the value is still taken and whoever waits is still called back.
        OnValueChanged(value);
        if (onComplete) onComplete();
        return;
    }
    // The view may be gone before the tween ends: its OnValueChanged is then skipped, but
    // onComplete still runs.
    engine::Ref<TweenImageFillView> self(this);
    _fill = engine::Tween::FillAmount(image, value, duration).SetEase(_ease);
    _fill.OnComplete([self, value, onComplete = std::move(onComplete)] {
        if (TweenImageFillView* v = self.Get()) v->OnValueChanged(value);
        if (onComplete) onComplete();
    });
}

void TweenImageFillView::SetValueInstantly(float value) {
    _fill.Kill();
    InternalSetValue(value);
    OnValueChanged(value);
}

}  // namespace game
