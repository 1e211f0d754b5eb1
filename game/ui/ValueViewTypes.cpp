/*
 * Registers the concrete counter and value views with the engine in a single call, one explicit
 * line per type, so a new view type is not picked up by merely including its header.
 */
#include "game/ui/ValueViewTypes.h"

#include "engine/core/Reflection.h"
#include "game/ui/DigitalCounter.h"
#include "game/ui/DirectCounterView.h"
#include "game/ui/FallingCounter.h"
#include "game/ui/ImageFillView.h"
#include "game/ui/RangeView.h"
#include "game/ui/SemicircleWithArrowView.h"
#include "game/ui/SliderView.h"
#include "game/ui/TextValueViews.h"

namespace game {

void RegisterValueViewTypes() {
    using engine::RegisterType;
    // FloatView and DirectionalFloatView are not in the list: they leave InternalSetValue pure
    // virtual, so no object of them can be created.
    RegisterType<DirectCounterView>();
    RegisterType<DigitalCounter>();
    RegisterType<FallingCounter>();
    RegisterType<FallingText>();
    RegisterType<ImageFillView>();
    RegisterType<CircleFillView>();
    RegisterType<SemicircleFillView>();
    RegisterType<TweenImageFillView>();
    RegisterType<SliderView>();
    RegisterType<SemicircleWithArrowView>();
    RegisterType<PercentageView>();
    RegisterType<FloatTextView>();
    RegisterType<RangeTextView>();
}

}  // namespace game
