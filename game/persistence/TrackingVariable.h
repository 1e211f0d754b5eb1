// TrackingVariable: the name of a tracked variable chosen in the editor (a field of quests and
// unlock conditions), and the way to read it.
#pragma once

#include <string>

#include "engine/core/Reflection.h"
#include "game/persistence/VariableData.h"

namespace game {

class TrackingVariable : public engine::Reflectable {
  public:
    SS_CLASS(TrackingVariable, engine::Reflectable)
    SS_FIELDS(Key)

    std::string Key;

    TrackingVariable() = default;
    explicit TrackingVariable(std::string key) : Key(std::move(key)) {}

    // The variable's record; a variable never fed is bound (created and saved) first. With
    // tracking switched off this is the all-zero record.
    VariableData GetData() const;
};

}  // namespace game
