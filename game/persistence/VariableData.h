// VariableData: one tracked statistic of play, saved under "Analytics." + its name. `Type` says
// whether the integer or the float set of fields is live.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"

namespace game {

enum class TrackingVariableType { Int = 0, Float = 1 };
enum class TrackingType { Max = 0, Current = 1, Added = 2, Reduced = 3 };

}  // namespace game

SS_ENUM_NAMES(game::TrackingVariableType, Int, Float)
SS_ENUM_NAMES(game::TrackingType, Max, Current, Added, Reduced)

namespace game {

class VariableData : public engine::Reflectable {
  public:
    SS_CLASS(VariableData, engine::Reflectable)
    SS_FIELDS(Key, Type, MaxIntValue, CurrentIntValue, AddIntValue, ReducedIntValue, MaxFloatValue,
              CurrentFloatValue, AddFloatValue, ReducedFloatValue)

    std::string Key;
    TrackingVariableType Type = TrackingVariableType::Int;
    int32_t MaxIntValue = 0;  // maximum ever reached
    int32_t CurrentIntValue = 0;
    int32_t AddIntValue = 0;      // sum of increases
    int32_t ReducedIntValue = 0;  // sum of decreases
    float MaxFloatValue = 0;
    float CurrentFloatValue = 0;
    float AddFloatValue = 0;
    float ReducedFloatValue = 0;

    VariableData() = default;
    explicit VariableData(std::string key) : Key(std::move(key)) {}

    // The live field by Type, widened to float; a setter stores into the float field, or into the
    // integer field truncated toward zero. Throw std::out_of_range for any other Type.
    float MaxValue() const;
    float CurrentValue() const;
    float AddValue() const;
    float ReducedValue() const;
    void SetMaxValue(float v);
    void SetCurrentValue(float v);
    void SetAddValue(float v);
    void SetReducedValue(float v);
    // One statistic; std::out_of_range naming "trackingType" for a value outside TrackingType.
    float GetValue(TrackingType trackingType) const;

    // A saved record with a Type outside the enumeration is unreadable, not a crash later.
    bool IsValidRecord() const {
        return Type == TrackingVariableType::Int || Type == TrackingVariableType::Float;
    }
};

}  // namespace game
