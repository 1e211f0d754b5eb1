// The saved record of a running quest: its asset's name, the tracked variable as it was when the
// quest began, and its start time and duration in 100-nanosecond ticks.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "game/persistence/VariableData.h"

namespace game {

class QuestData : public engine::Reflectable {
  public:
    SS_CLASS(QuestData, engine::Reflectable)
    SS_FIELDS(ScriptableName, StartData, StartTime, Time)

    std::string ScriptableName;
    VariableData StartData;
    uint64_t StartTime = 0;
    uint64_t Time = 0;

    bool IsValidRecord() const { return StartData.IsValidRecord(); }
};

}  // namespace game
