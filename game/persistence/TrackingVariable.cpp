#include "game/persistence/TrackingVariable.h"

#include "game/persistence/VariableTracker.h"

namespace game {

VariableData TrackingVariable::GetData() const {
    VariableData data;
    if (VariableTracker::TryGetData(Key, data)) return data;
    VariableTracker::BindKey(Key);
    auto& datas = VariableTracker::Datas();
    auto it = datas.find(Key);
    // With tracking off BindKey does nothing; the zero record is what callers can work with.
    return it != datas.end() ? it->second : data;
}

}  // namespace game
