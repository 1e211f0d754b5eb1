/*
 * Keeps running statistics per named variable: current value, maximum, and sums of changes. A new
 * value comes from a direct call or from an event bound by StartTrack; GetDataAnyWay fetches the
 * record, the update changes a copy, and ApplyData stores it, queues it, raises DataChange and,
 * with auto save on, writes the queue through SaveSystem. All of this shares the one State behind
 * S(). With tracking disabled, updates, binding and saving return without doing anything.
 */
#include "game/persistence/VariableTracker.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "engine/prefs/Preferences.h"
#include "game/persistence/AnalyticsConfig.h"
#include "game/persistence/RecordJson.h"
#include "game/persistence/SaveSystem.h"

namespace game {

namespace {

// The maps are keyed by the variable's name without the save prefix. `datas` caches the latest
// records, `saveQueue` holds those not yet written, and `tracking` owns the handlers that
// StartTrack added.
struct State {
    bool initialised = false;
    bool isAutoSave = true;
    std::map<std::string, VariableData> datas;
    std::map<std::string, VariableData> saveQueue;
    std::map<std::string, std::unique_ptr<VariableTracker::IEventData>> tracking;
};

// The auto save setting is read once, on the first call, and kept; Enabled() in contrast asks the
// configuration each time. Without a configuration both count as on.
State& S() {
    static State s;
    if (!s.initialised) {
        s.initialised = true;
        AnalyticsConfig* config = AnalyticsConfig::Instance();
        s.isAutoSave = config ? config->IsAutoSave() : true;
    }
    return s;
}

// Statistics hold at the ends of the integer range instead of wrapping around.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string PrefsKey(const std::string& name) {
    return VariableTracker::PREFS_KEY + name;
}

}  // namespace

bool VariableTracker::Enabled() {
    AnalyticsConfig* config = AnalyticsConfig::Instance();
    return !config || config->EnableVariableTracking;
}

std::map<std::string, VariableData>& VariableTracker::Datas() {
    return S().datas;
}
// Replaces the cached records only: nothing is queued for saving and DataChange is not raised.
void VariableTracker::SetDatas(std::map<std::string, VariableData> datas) {
    S().datas = std::move(datas);
}
bool VariableTracker::IsAutoSave() {
    return S().isAutoSave;
}
const std::map<std::string, VariableData>& VariableTracker::SaveQueue() {
    return S().saveQueue;
}
bool VariableTracker::IsTracking(const std::string& defaultKey) {
    return S().tracking.count(defaultKey) != 0;
}

// Queued records that were not written are dropped. The new State has `initialised` false, so the
// next S() reads the auto save setting again.
void VariableTracker::Reset() {
    // Handlers given to callers' events are not touched: those events may be gone already.
    S() = State();
}

// Looks in the cache, then in the saved data, and last makes a zero record. The result is cached
// but not queued, so a new variable reaches the store only through ApplyData.
VariableData VariableTracker::GetDataAnyWay(const std::string& defaultKey) {
    State& s = S();
    auto it = s.datas.find(defaultKey);
    if (it != s.datas.end()) return it->second;
    VariableData fresh(defaultKey);
    VariableData data =
        SaveSystem::HasKey(PrefsKey(defaultKey)) ? SaveSystem::Load(PrefsKey(defaultKey), fresh) : fresh;
    s.datas[defaultKey] = data;
    return data;
}

// Unlike GetDataAnyWay, this creates no record for an unknown variable. When it returns false,
// `data` has been reset to the zero record.
bool VariableTracker::TryGetData(const std::string& defaultKey, VariableData& data) {
    if (!Enabled()) {
        data = VariableData();
        return false;
    }
    State& s = S();
    auto it = s.datas.find(defaultKey);
    if (it != s.datas.end()) {
        data = it->second;
        return true;
    }
    const std::string text = engine::Preferences::GetString(PrefsKey(defaultKey));
    if (!text.empty()) {
        VariableData loaded;
        std::string error;
        if (ReadRecord(text, loaded, error)) {
            s.datas[defaultKey] = loaded;
            data = std::move(loaded);
            return true;
        }
        SS_LOG_WARN("saved record '{}' could not be read ({}); the variable counts as never fed",
                    PrefsKey(defaultKey), error);
    }
    data = VariableData();
    return false;
}

// Both maps are updated before DataChange is raised, so a handler that reads the variable back
// gets the new record. Saving comes last and also writes what handlers have queued meanwhile.
void VariableTracker::ApplyData(const std::string& defaultKey, const VariableData& data) {
    State& s = S();
    VariableData copy = data;  // handlers of DataChange may change the maps
    s.saveQueue[defaultKey] = copy;
    s.datas[defaultKey] = copy;
    DataChange.Invoke(copy);
    if (s.isAutoSave) SaveAllDirty();
}

// Takes an absolute value and derives the change from the last one. With a current value of 10, a
// new value of 4 gives a diff of -6: the reduced sum grows by 6, and the added sum and the maximum
// stay as they were.
void VariableTracker::UpdateValue(const std::string& defaultKey, int value) {
    if (!Enabled()) return;
    VariableData d = GetDataAnyWay(defaultKey);
    // Computed in 64 bits because the difference of two int32_t values may not fit in one: from
    // -2000000000 to 2000000000 it is 4000000000.
    const int64_t diff = static_cast<int64_t>(value) - d.CurrentIntValue;
    d.MaxIntValue = std::max(d.MaxIntValue, value);
    d.CurrentIntValue = value;
    d.AddIntValue = Saturate(static_cast<int64_t>(d.AddIntValue) + std::max<int64_t>(diff, 0));
    d.ReducedIntValue = Saturate(static_cast<int64_t>(d.ReducedIntValue) - std::min<int64_t>(diff, 0));
    d.Type = TrackingVariableType::Int;
    ApplyData(defaultKey, d);
}

void VariableTracker::UpdateValue(const std::string& defaultKey, float value) {
    if (!Enabled()) return;
    VariableData d = GetDataAnyWay(defaultKey);
    const float diff = value - d.CurrentFloatValue;
    d.MaxFloatValue = std::max(d.MaxFloatValue, value);
    d.CurrentFloatValue = value;
    d.AddFloatValue += std::max(diff, 0.0f);
    d.ReducedFloatValue += -std::min(diff, 0.0f);
    d.Type = TrackingVariableType::Float;
    ApplyData(defaultKey, d);
}

void VariableTracker::AddValue(const std::string& defaultKey, int count) {
    if (!Enabled()) return;
    VariableData d = GetDataAnyWay(defaultKey);
    // Takes a change instead of an absolute value. The sum is held at the range's end: 2147483640
    // plus 100 gives 2147483647.
    const int32_t next = Saturate(static_cast<int64_t>(d.CurrentIntValue) + count);
    d.MaxIntValue = std::max(d.MaxIntValue, next);
    d.CurrentIntValue = next;
    d.AddIntValue = Saturate(static_cast<int64_t>(d.AddIntValue) + std::max(count, 0));
    d.ReducedIntValue = Saturate(static_cast<int64_t>(d.ReducedIntValue) + std::min(count, 0));
    d.Type = TrackingVariableType::Int;
    ApplyData(defaultKey, d);
}

void VariableTracker::AddValue(const std::string& defaultKey, float count) {
    if (!Enabled()) return;
    VariableData d = GetDataAnyWay(defaultKey);
    // Has to come before the current value changes, or `count` would be added twice: with a
    // current value of 2 and a count of 3 the candidate is 5, not 8.
    d.MaxFloatValue = std::max(d.MaxFloatValue, d.CurrentFloatValue + count);
    d.CurrentFloatValue += count;
    d.AddFloatValue += std::max(count, 0.0f);
    d.ReducedFloatValue += std::min(count, 0.0f);
    d.Type = TrackingVariableType::Float;
    ApplyData(defaultKey, d);
}

// Applies the record unchanged, which still queues it and raises DataChange; that is how a
// variable never fed gets a saved record.
void VariableTracker::BindKey(const std::string& defaultKey) {
    if (!Enabled()) return;
    ApplyData(defaultKey, GetDataAnyWay(defaultKey));
}

// Only a pointer to the event is kept, so the event must stay alive until EndTrack. A key can be
// tracked once at a time; a second StartTrack throws before anything is changed.
void VariableTracker::StartTrack(const std::string& defaultKey, int value, engine::Event<int>& changeEvent) {
    if (!Enabled()) return;
    State& s = S();
    if (s.tracking.count(defaultKey)) throw std::invalid_argument("key " + defaultKey + " already added");
    auto entry = std::make_unique<IntEventData>();
    entry->Event = &changeEvent;
    // The key is captured by value because the handler outlives this call's reference.
    entry->Action =
        engine::Delegate<void(int)>::FromCallable([defaultKey](int v) { UpdateValue(defaultKey, v); });
    changeEvent.Add(entry->Action);
    s.tracking[defaultKey] = std::move(entry);
    // Records the starting value, since the event reports only later changes.
    UpdateValue(defaultKey, value);
}

void VariableTracker::StartTrack(const std::string& defaultKey, float value,
                                 engine::Event<float>& changeEvent) {
    if (!Enabled()) return;
    State& s = S();
    if (s.tracking.count(defaultKey)) throw std::invalid_argument("key " + defaultKey + " already added");
    auto entry = std::make_unique<FloatEventData>();
    entry->Event = &changeEvent;
    entry->Action =
        engine::Delegate<void(float)>::FromCallable([defaultKey](float v) { UpdateValue(defaultKey, v); });
    changeEvent.Add(entry->Action);
    s.tracking[defaultKey] = std::move(entry);
    UpdateValue(defaultKey, value);
}

// Throws for a key that is not tracked, so each call needs an earlier StartTrack.
void VariableTracker::EndTrack(const std::string& defaultKey) {
    if (!Enabled()) return;
    State& s = S();
    auto it = s.tracking.find(defaultKey);
    if (it == s.tracking.end()) throw std::invalid_argument("key " + defaultKey + " not found");
    // Ownership is taken out of the map first, because erasing the entry would otherwise destroy
    // the event pointer and the handler needed for Remove.
    std::unique_ptr<IEventData> entry = std::move(it->second);
    s.tracking.erase(it);
    if (auto* i = dynamic_cast<IntEventData*>(entry.get()))
        i->Event->Remove(i->Action);
    else if (auto* f = dynamic_cast<FloatEventData*>(entry.get()))
        f->Event->Remove(f->Action);
}

void VariableTracker::SaveAllDirty() {
    if (!Enabled()) return;
    State& s = S();
    // Take the queue first: a save may raise nothing, but keep the walk safe anyway.
    std::map<std::string, VariableData> queue;
    queue.swap(s.saveQueue);
    // The queue holds one record per name, so several changes since the last save cost one write,
    // with the latest values.
    for (auto& [name, data] : queue) SaveSystem::Save(PrefsKey(name), data);
}

}  // namespace game
