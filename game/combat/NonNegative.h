// NonNegative<T>: an editor-set number that must not be below zero (speeds, intervals, hit
// points). The engine's own components use the same type; see engine/core/InRange.h.
#pragma once

#include "engine/core/InRange.h"

namespace game {

using engine::InRange;
using engine::NonNegative;

}  // namespace game
