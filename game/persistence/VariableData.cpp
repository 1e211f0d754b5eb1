/*
 * Gives one float view over the integer and float fields of a record. The getters go through Pick
 * and the setters through Put, which both choose the field by Type, so Type has to be set before a
 * value is stored. GetValue maps a TrackingType onto the getters.
 */
#include "game/persistence/VariableData.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace game {

namespace {
// Toward zero, with NaN as 0 and values beyond the range held at its ends.
int32_t TruncateToInt(float v) {
    if (std::isnan(v)) return 0;
    // The bound is 2 to the 31st, which a float holds exactly; the largest int32_t would round up
    // to it. Converting a float outside the integer range is undefined, so both ends are caught
    // before the cast.
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
float Pick(const VariableData& d, int32_t i, float f) {
    switch (d.Type) {
        case TrackingVariableType::Int:
            // Above 16777216 a float can't hold every integer: 16777217 comes back as 16777216.
            return static_cast<float>(i);
        case TrackingVariableType::Float:
            return f;
    }
    // Reached when Type holds a number that is no enumerator.
    throw std::out_of_range("Type");
}
void Put(VariableData& d, int32_t& i, float& f, float v) {
    switch (d.Type) {
        case TrackingVariableType::Int:
            // The fraction is lost: 2.7 is stored as 2 and -2.7 as -2.
            i = TruncateToInt(v);
            return;
        case TrackingVariableType::Float:
            f = v;
            return;
    }
    throw std::out_of_range("Type");
}
}  // namespace

float VariableData::MaxValue() const {
    return Pick(*this, MaxIntValue, MaxFloatValue);
}
float VariableData::CurrentValue() const {
    return Pick(*this, CurrentIntValue, CurrentFloatValue);
}
float VariableData::AddValue() const {
    return Pick(*this, AddIntValue, AddFloatValue);
}
float VariableData::ReducedValue() const {
    return Pick(*this, ReducedIntValue, ReducedFloatValue);
}
void VariableData::SetMaxValue(float v) {
    Put(*this, MaxIntValue, MaxFloatValue, v);
}
void VariableData::SetCurrentValue(float v) {
    Put(*this, CurrentIntValue, CurrentFloatValue, v);
}
void VariableData::SetAddValue(float v) {
    Put(*this, AddIntValue, AddFloatValue, v);
}
void VariableData::SetReducedValue(float v) {
    Put(*this, ReducedIntValue, ReducedFloatValue, v);
}

float VariableData::GetValue(TrackingType trackingType) const {
    switch (trackingType) {
        case TrackingType::Max:
            return MaxValue();
        case TrackingType::Current:
            return CurrentValue();
        case TrackingType::Added:
            return AddValue();
        case TrackingType::Reduced:
            return ReducedValue();
    }
    throw std::out_of_range("trackingType");
}

}  // namespace game
