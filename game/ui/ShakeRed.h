// A refusal the player can see: the rectangle shakes sideways and the graphic flashes red for a
// moment, then both are as they were. Used where a price cannot be paid.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace game {

void ShakeRed(engine::UiRect* rect, engine::Graphic* tint);

}  // namespace game
