// LevelEvents: moments of the level that the layers below the flow react to (the level manager
// raises them), so they need not include the flow.
#pragma once

#include "engine/core/Event.h"

namespace game {

struct LevelEvents {
    // A level was built and its navigation baked, before its first frame.
    static inline engine::Event<> Loaded;
};

}  // namespace game
