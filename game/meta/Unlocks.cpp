/*
 * Decides when an item opens and keeps its unlocked and reward flags in the save store. A change
 * to an item takes a copy from Data(), sets one flag and hands the copy to SetData(), which writes
 * the store and then the cache. The cache carries the Preferences generation it was read under, so
 * a changed store forces a new read. The saved counter keeps its number as plain text and reads it
 * afresh each time. MonoUnlock holds its lock in memory and fires an action when the lock changes.
 */
#include "game/meta/Unlocks.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "game/persistence/SaveSystem.h"

namespace game {

bool CheckTrackingVariable::IsMatch() const {
    return Variable.GetData().GetValue(TrackingType) >= Target;
}

void CheckTrackingVariable::CheckValues(const AssetPlace& at) const {
    if (Variable.Key.empty())
        at.At("Variable").At("Key").Fail("Key is empty: the condition names no variable");
    // A NaN target would make the >= in IsMatch false for every value, so the condition could
    // never be met.
    if (!std::isfinite(Target)) at.At("Target").Fail("Target is not a finite number");
    const int t = static_cast<int>(TrackingType);
    if (t < 0 || t > 3)
        at.At("TrackingType").Fail("TrackingType is " + std::to_string(t) + ": it must be 0 to 3");
}

UnlockableItem::UnlockableItem(std::string savingKey, const UnlockConditionList* conditions,
                               bool isUnlockFromStart, bool isEarnedFromStart,
                               std::function<void()> earnRewardCallback)
    : _savingKey(std::move(savingKey)),
      _conditions(conditions),
      _isUnlockFromStart(isUnlockFromStart),
      _isEarnedFromStart(isEarnedFromStart),
      _earnRewardCallback(std::move(earnRewardCallback)) {}

const UnlockConditionList& UnlockableItem::UnlockConditions() const {
    static const UnlockConditionList none;
    return _conditions ? *_conditions : none;
}

UnlockableItem::SaveData UnlockableItem::Data() {
    if (_cache && _cacheGeneration == engine::Preferences::Generation()) return *_cache;
    SaveData start;
    start.IsUnlocked = _isUnlockFromStart;
    start.IsRewardEarned = _isEarnedFromStart;
    if (SaveSystem::HasKey(_savingKey)) {
        // An unreadable record (logged by the save system) reads as the start flags; it stays in
        // the store until the player changes something.
        if (SaveSystem::Load(_savingKey, "").empty())
            SS_LOG_WARN("saved data: '{}' holds no unlock record; it is read as the item's start state",
                        _savingKey);
        _cache = SaveSystem::Load<SaveData>(_savingKey, start);
    } else {
        _cache = start;
        // While this record is in the store, a later SetIsUnlockFromStart matters only if the
        // record cannot be read.
        SaveSystem::Save(_savingKey, start);
    }
    _cacheGeneration = engine::Preferences::Generation();
    return *_cache;
}

void UnlockableItem::SetData(const SaveData& data) {
    SaveSystem::Save(_savingKey, data);
    _cache = data;
    _cacheGeneration = engine::Preferences::Generation();
}

bool UnlockableItem::TryUnlock() {
    // Unset entries are skipped, so a list holding nothing else unlocks just as an empty one does.
    for (const auto& c : UnlockConditions())
        if (c && !c->IsMatch()) return false;
    ForceUnlock();
    return true;
}

void UnlockableItem::ForceUnlock() {
    SaveData d = Data();
    d.IsUnlocked = true;
    SetData(d);
}

void UnlockableItem::ForceEarnReward() {
    SaveScope reward;
    if (_earnRewardCallback) _earnRewardCallback();
    // Read after the callback, so a change the callback makes to this same record is kept and not
    // overwritten by an older copy.
    SaveData d = Data();
    d.IsRewardEarned = true;
    SetData(d);
}

bool UnlockableItem::TryEarnReward() {
    const SaveData d = Data();
    if (d.IsRewardEarned || !d.IsUnlocked) return false;
    ForceEarnReward();
    return true;
}

namespace Conditions {

double SavedCounterCondition::Counter() const {
    const std::string text = SaveSystem::Load(_prefsKey, "0");
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be a number: "12abc" parses as 12 but stops before "abc", so it counts
    // as 0. The finite check is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
        SS_LOG_WARN("saved data: '{}' holds '{}', not a number; it is read as 0", _prefsKey,
                    text.substr(0, 40));
        return 0;
    }
    return v;
}

void SavedCounterCondition::SetCounter(double value) {
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double, so 3
    // is stored as "3" and Counter() gets it back exactly.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    SaveSystem::Save(_prefsKey, std::string(buf, ec == std::errc() ? end : buf));
}

}  // namespace Conditions

void MonoUnlock::WhenCreated() {
    // Set directly because Unlock() returns early when the flag is already false, and an item that
    // starts unlocked would then fire nothing.
    IsLockedInternal = IsLockedAtStart;
    UpdateStatus();
}

void MonoUnlock::UpdateStatus() {
    // Asks the virtual IsLocked(), so a subclass can decide the state reported here, while Lock()
    // and Unlock() compare the stored flag.
    if (IsLocked())
        OnLock();
    else
        OnUnlock();
}

void MonoUnlock::Unlock() {
    if (!IsLockedInternal) return;
    IsLockedInternal = false;
    OnUnlock();
}

void MonoUnlock::Lock() {
    if (IsLockedInternal) return;
    IsLockedInternal = true;
    OnLock();
}

void MonoUnlock::OnUnlock() {
    FireIfSet(callbacks._unlocked);
}

void MonoUnlock::OnLock() {
    FireIfSet(callbacks._locked);
}

}  // namespace game
