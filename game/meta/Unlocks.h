// Unlocks: conditions that open an item, the item's saved unlock record and its one-time reward.
//
// Index
//   IUnlockCondition         IsMatch
//   CheckTrackingVariable    a tracked variable's statistic is at least Target
//   IUnlockable              the operations of something that unlocks and pays once for it
//   UnlockableItem           IUnlockable over a record saved under SavingKey (JSON
//                            {"IsUnlocked", "IsRewardEarned"}), cached, made and saved at the
//                            first read; the reward and its earned flag land together
//   Conditions::IUnlockCondition, SavedCounterCondition   a counter kept as text in the store
//   MonoUnlock               a component that fires one action when locked, another when unlocked
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/meta/Currency.h"
#include "game/meta/UnlockableItemSaveData.h"
#include "game/persistence/TrackingVariable.h"
#include "game/persistence/VariableData.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class IUnlockCondition : public engine::Reflectable {
  public:
    SS_CLASS(IUnlockCondition, engine::Reflectable)
    SS_FIELDS()
    virtual bool IsMatch() const = 0;
    virtual void CheckValues(const AssetPlace& at) const { (void)at; }
    virtual const char* DisplayName() const = 0;
};

class CheckTrackingVariable : public IUnlockCondition {
  public:
    SS_CLASS(CheckTrackingVariable, IUnlockCondition)
    SS_FIELDS(Variable, TrackingType, Target)

    TrackingVariable Variable;
    game::TrackingType TrackingType = game::TrackingType::Current;
    float Target = 0;

    bool IsMatch() const override;
    void CheckValues(const AssetPlace& at) const override;
    const char* DisplayName() const override { return "Tracked variable"; }
};

using UnlockConditionList = std::vector<engine::Poly<IUnlockCondition>>;

class IUnlockable {
  public:
    virtual ~IUnlockable() = default;
    virtual const UnlockConditionList& UnlockConditions() const = 0;
    virtual bool IsUnlockFromStart() const = 0;
    virtual void SetIsUnlockFromStart(bool value) = 0;
    virtual bool IsEarnedFromStart() const = 0;
    virtual void SetIsEarnedFromStart(bool value) = 0;
    virtual bool TryUnlock() = 0;
    virtual bool TryEarnReward() = 0;
    virtual void ForceUnlock() = 0;
    virtual void ForceEarnReward() = 0;
    virtual bool IsUnlocked() = 0;
    virtual bool IsEarnedReward() = 0;
};

class UnlockableItem : public IUnlockable {
  public:
    using SaveData = UnlockableItemSaveData;

    // `conditions` must outlive the item (the shop item that owns both).
    UnlockableItem(std::string savingKey, const UnlockConditionList* conditions, bool isUnlockFromStart,
                   bool isEarnedFromStart, std::function<void()> earnRewardCallback);

    const std::string& SavingKey() const { return _savingKey; }

    // The cached record; else the saved one; else a new one from the start flags, saved at once.
    // A saved record that cannot be read is taken as the start flags with a warning naming the
    // key, and is not overwritten until the player changes something. The cache is read again
    // when the store changes (another store, a rollback).
    SaveData Data();
    void SetData(const SaveData& data);

    const UnlockConditionList& UnlockConditions() const override;
    bool IsUnlockFromStart() const override { return _isUnlockFromStart; }
    void SetIsUnlockFromStart(bool value) override { _isUnlockFromStart = value; }
    bool IsEarnedFromStart() const override { return _isEarnedFromStart; }
    void SetIsEarnedFromStart(bool value) override { _isEarnedFromStart = value; }
    // Every condition in order, stopping at the first that fails; with none it unlocks.
    bool TryUnlock() override;
    // False when already earned or not unlocked; else ForceEarnReward and true.
    bool TryEarnReward() override;
    void ForceUnlock() override;
    // The callback pays, then the earned flag is saved; both land together, so the reward is
    // paid exactly once even if the process dies in the middle.
    void ForceEarnReward() override;
    bool IsUnlocked() override { return Data().IsUnlocked; }
    bool IsEarnedReward() override { return Data().IsRewardEarned; }

  private:
    std::string _savingKey;
    const UnlockConditionList* _conditions;
    bool _isUnlockFromStart;
    bool _isEarnedFromStart;
    std::function<void()> _earnRewardCallback;
    std::optional<SaveData> _cache;
    uint64_t _cacheGeneration = 0;
};

namespace Conditions {

class IUnlockCondition : public engine::Reflectable {
  public:
    SS_CLASS(IUnlockCondition, engine::Reflectable)
    SS_FIELDS()
    virtual bool IsMet() const = 0;
    virtual void Process() = 0;
    virtual void Clear() = 0;
};

// A counter saved under _prefsKey as culture-invariant text. Met from RequiredCount - 1 on.
class SavedCounterCondition : public IUnlockCondition {
  public:
    SS_CLASS(SavedCounterCondition, IUnlockCondition)
    SS_FIELDS(_prefsKey, RequiredCount)

    std::string _prefsKey;
    int RequiredCount = 5;

    // Unreadable saved text reads as 0.
    double Counter() const;
    void SetCounter(double value);
    bool IsMet() const override { return Counter() > RequiredCount - 2; }
    void Process() override { SetCounter(Counter() + 1); }
    void Clear() override { SetCounter(0); }
};

}  // namespace Conditions

class MonoUnlock : public engine::Behaviour {
  public:
    struct UnlockableCallbacks : public engine::Reflectable {
        SS_CLASS(UnlockableCallbacks, engine::Reflectable)
        SS_FIELDS(_locked, _unlocked)
        engine::Ref<ActionBase> _locked;
        engine::Ref<ActionBase> _unlocked;
    };

    SS_CLASS(MonoUnlock, engine::Behaviour)
    SS_FIELDS(IsLockedAtStart, callbacks)
    SS_METHODS(Unlock, Lock, OnUnlock, OnLock, UpdateStatus)

    bool IsLockedAtStart = false;
    UnlockableCallbacks callbacks;

    void WhenCreated() override;
    void Unlock();
    void Lock();
    void OnUnlock();
    void OnLock();
    virtual bool IsLocked() const { return IsLockedInternal; }
    void UpdateStatus();

    bool IsLockedInternal = false;
};

}  // namespace game
