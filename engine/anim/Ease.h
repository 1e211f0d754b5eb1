// Easing curves for tweens: t in [0, 1] -> eased progress (back and elastic leave [0, 1] on the way).
//
// Index
//   Ease           the named curves (linear, quadratic, cubic, sine, back and elastic in/out/in-out)
//   EvaluateEase   the eased progress of one curve
//   kDefaultEase   what a tween uses when nothing is set (out-quadratic: quick start, soft landing)
#pragma once

#include "engine/core/Reflection.h"

namespace engine {

enum class Ease {
    Unset,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress; t is clamped to [0, 1], the ends map exactly to 0 and 1. Unset is the default ease.
float EvaluateEase(Ease ease, float t);

}  // namespace engine

SS_ENUM_NAMES(engine::Ease, Unset, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic,
              OutCubic, InOutCubic, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic)
