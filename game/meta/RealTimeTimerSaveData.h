// The saved record of a real-time timer: the moment it was last reset, in 100-nanosecond ticks
// of local time counted from the start of year 1.
#pragma once

#include <cstdint>

#include "engine/core/Reflection.h"

namespace game {

class RealTimeTimerSaveData : public engine::Reflectable {
  public:
    SS_CLASS(RealTimeTimerSaveData, engine::Reflectable)
    SS_FIELDS(DataForSerializable)

    int64_t DataForSerializable = 0;
};

}  // namespace game
