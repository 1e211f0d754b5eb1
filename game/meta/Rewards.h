// The rewards of the economy besides CurrencyReward (Currency.h).
//
// Index
//   ChestReward         every reward it holds, in order, landing together
//   CustomEventReward   raises the text-keyed event _eventName (no argument) on the bus
//   IntEventReward      raises an integer event asset with its stored value
//   VoidEventReward     raises an event asset without a value
//   UnlockSkin          a skin as reward: opens it in SkinsManager (Skins.h)
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "game/core/events/GameEvents.h"
#include "game/meta/Currency.h"
#include "game/meta/Skins.h"

namespace game {

class ChestReward : public IReward {
  public:
    SS_CLASS(ChestReward, IReward)
    SS_FIELDS(Rewards)

    std::vector<engine::Poly<IReward>> Rewards;

    void TakeReward() override;
    void CheckValues(const AssetPlace& at) const override;
    const char* DisplayName() const override { return "Chest"; }
};

class CustomEventReward : public IReward {
  public:
    SS_CLASS(CustomEventReward, IReward)
    SS_FIELDS(_eventName)

    std::string _eventName;

    void TakeReward() override;
    void CheckValues(const AssetPlace& at) const override;
    const char* DisplayName() const override { return "Custom event"; }
};

class IntEventReward : public IReward {
  public:
    SS_CLASS(IntEventReward, IReward)
    SS_FIELDS(_event)

    engine::Ref<IntEvent> _event;

    void TakeReward() override;
    const char* DisplayName() const override { return "Integer event"; }
};

class VoidEventReward : public IReward {
  public:
    SS_CLASS(VoidEventReward, IReward)
    SS_FIELDS(_event)

    engine::Ref<VoidEvent> _event;

    void TakeReward() override;
    const char* DisplayName() const override { return "Event"; }
};

class UnlockSkin : public IReward {
  public:
    SS_CLASS(UnlockSkin, IReward)
    SS_FIELDS(SkinData)

    engine::Ref<game::SkinData> SkinData;

    // Opens the skin (not selecting it); a skin no entry of SkinsConfig holds is warned and skipped.
    void TakeReward() override;
    // Whether the skin is still closed (true for a skin the configuration does not hold).
    bool IsLocked() const;
    const char* DisplayName() const override { return "Unlock skin"; }
};

}  // namespace game
