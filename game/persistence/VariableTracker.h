// VariableTracker: named statistics of play ("Enemy Kills", "Level Passed"). For each name it
// keeps the current value, the maximum ever reached, the sum of increases and the sum of
// decreases, raises DataChange on every change and saves the variable under "Analytics." + name.
//
// Index
//   StartTrack / EndTrack     feed a variable from a caller's change event
//   UpdateValue / AddValue    the variable now has a value / changes by an amount
//   BindKey                   make sure the variable exists and is saved
//   TryGetData, GetDataAnyWay, ApplyData, SaveAllDirty
//   DataChange                raised with the new record on every change
//   Datas                     every variable known in this run
//   Reset                     forget this run's state and read the configuration again (tests;
//                             end every StartTrack first)
// With AnalyticsConfig.EnableVariableTracking off, every operation except GetDataAnyWay does
// nothing (TryGetData reports false).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "game/persistence/VariableData.h"

namespace game {

class VariableTracker {
  public:
    static constexpr const char* PREFS_KEY = "Analytics.";

    struct IEventData {
        virtual ~IEventData() = default;
    };
    struct IntEventData : IEventData {
        engine::Event<int>* Event = nullptr;
        engine::Delegate<void(int)> Action;
    };
    struct FloatEventData : IEventData {
        engine::Event<float>* Event = nullptr;
        engine::Delegate<void(float)> Action;
    };

    // Raised with the record after every change.
    static inline engine::Event<const VariableData&> DataChange;

    static std::map<std::string, VariableData>& Datas();
    static void SetDatas(std::map<std::string, VariableData> datas);
    static bool IsAutoSave();

    // Throw std::invalid_argument "key <name> already added" when the name is being tracked.
    static void StartTrack(const std::string& defaultKey, int value, engine::Event<int>& changeEvent);
    static void StartTrack(const std::string& defaultKey, float value, engine::Event<float>& changeEvent);
    // Throws std::invalid_argument "key <name> not found" when the name is not being tracked.
    static void EndTrack(const std::string& defaultKey);

    static void UpdateValue(const std::string& defaultKey, int value);
    static void UpdateValue(const std::string& defaultKey, float value);
    static void AddValue(const std::string& defaultKey, int count);
    static void AddValue(const std::string& defaultKey, float count);
    static void BindKey(const std::string& defaultKey);

    static bool TryGetData(const std::string& defaultKey, VariableData& data);
    static VariableData GetDataAnyWay(const std::string& defaultKey);
    static void ApplyData(const std::string& defaultKey, const VariableData& data);
    static void SaveAllDirty();

    // Variables changed since the last save (diagnostics, tests).
    static const std::map<std::string, VariableData>& SaveQueue();
    static bool IsTracking(const std::string& defaultKey);
    static void Reset();

  private:
    static bool Enabled();
};

}  // namespace game
