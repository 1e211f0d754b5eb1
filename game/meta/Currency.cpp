/*
 * Reads, changes and checks currency counts. A stored count goes through SaveSystem at each
 * access, and a change is written before CountChanged is raised; the in-memory kind overrides both
 * accessors and skips the store. After loading, OnLoaded runs the virtual CheckValues, which
 * throws an AssetError naming file and field for a bad value.
 */
#include "game/meta/Currency.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "game/persistence/SaveSystem.h"

namespace game {

namespace {
// Keys already warned about in the store of this generation: a bad saved value is read at every
// access, but said once.
bool FirstWarning(const std::string& key) {
    // A new store generation empties the set, so a key warned about in the previous store can be
    // reported again.
    static std::set<std::string> warned;
    static uint64_t generation = 0;
    if (generation != engine::Preferences::Generation()) {
        warned.clear();
        generation = engine::Preferences::Generation();
    }
    return warned.insert(key).second;
}
}  // namespace

void AssetPlace::Fail(const std::string& problem) const {
    throw engine::AssetError(file, pointer, problem);
}

void AssetPlace::RequireNotNegative(std::string_view field, int64_t value) const {
    if (value < 0)
        At(field).Fail(std::string(field) + " is " + std::to_string(value) + ": it must be 0 or more");
}

AssetPlace AssetPlace::Of(const engine::Object* asset, std::string_view fallbackName) {
    // Tries the file found for the asset's path, then the path itself, then the fallback name; a
    // null asset goes straight to the fallback.
    std::string file = asset ? engine::Resources::FindFile(engine::Resources::PathOf(asset)) : std::string();
    if (file.empty() && asset) file = engine::Resources::PathOf(asset);
    if (file.empty()) file = std::string(fallbackName);
    return {file, ""};
}

void WarnBadSavedValue(const std::string& key, int64_t saved, int64_t used) {
    if (FirstWarning(key))
        SS_LOG_WARN("saved data: '{}' holds {}, which it cannot be; it is read as {}", key, saved, used);
}

int Currency::Count() const {
    const int v = SaveSystem::Load<int32_t>(PrefsKey(), StartCount);
    if (v >= 0) return v;
    WarnBadSavedValue(PrefsKey(), v, 0);
    return 0;
}

void Currency::SetCount(int value) {
    // Read before saving, because the save replaces the old value. A stored -5 reads as 0, so
    // setting 20 reports a change of 20.
    const int old = Count();
    if (value < 0) value = 0;
    SaveSystem::Save<int32_t>(PrefsKey(), value);
    CountChanged.Invoke(value - old);
}

void Currency::OnLoaded() {
    CheckValues(AssetPlace::Of(this, "Currencies/" + Name()));
}

void Currency::CheckValues(const AssetPlace& at) const {
    at.RequireNotNegative("StartCount", StartCount);
}

void LimitedCurrency::SetCount(int value) {
    Currency::SetCount(value > MaxCount ? MaxCount : value);
}

void LimitedCurrency::CheckValues(const AssetPlace& at) const {
    Currency::CheckValues(at);
    at.RequireNotNegative("MaxCount", MaxCount);
    if (StartCount > MaxCount)
        at.At("StartCount")
            .Fail("StartCount is " + std::to_string(StartCount) + ": it must not be above MaxCount (" +
                  std::to_string(MaxCount) + ")");
}

int RuntimeCurrency::Count() const {
    if (!_count) _count = StartCount;
    return *_count;
}

void RuntimeCurrency::SetCount(int value) {
    const int old = Count();
    _count = value;
    // Subtracted in 64 bits: from -1 to 2147483647 the difference is 2147483648, which int cannot
    // hold, and it is reported as 2147483647.
    CountChanged.Invoke(SaturatedInt(static_cast<int64_t>(value) - old));
}

void CurrencyReward::TakeReward() {
    Currency* c = Сurrency.Get();
    if (!c) return;
    if (Count < 0) {
        SS_LOG_ERROR("a currency reward of {} {} is not given: a reward is never negative", Count, c->Name());
        return;
    }
    // Add goes through the virtual SetCount, so a LimitedCurrency still caps the reward.
    c->Add(Count);
}

void CurrencyReward::CheckValues(const AssetPlace& at) const {
    at.RequireNotNegative("Count", Count);
}

}  // namespace game
