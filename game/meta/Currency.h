// Currencies and the strategies the economy is built from.
//
// Index
//   Currency          a configuration asset whose count lives in the save store ("Currency." + name);
//                     every change raises CountChanged with the signed difference
//   CurrencyConfig    the game's currencies and the payout per enemy killed
//   IPrice            IsCanBuy / Buy
//   IReward           TakeReward
//   IProduct          a reward bought for a price
//   CurrencyReward    adds Count to a currency
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

class Currency : public engine::DataAsset {
  public:
    SS_CLASS(Currency, engine::DataAsset)
    SS_FIELDS(StartCount, ShopIcon)

    int StartCount = 0;
    engine::Ref<engine::Texture> ShopIcon;

    std::string PrefsKey() const { return "Currency." + Name(); }
    virtual int Count() const;
    // Below 0 becomes 0; saved at once; CountChanged carries new - old (also when 0).
    virtual void SetCount(int value);

    engine::Event<int> CountChanged;
};

class CurrencyConfig : public ObjectConfig<CurrencyConfig> {
  public:
    SS_CLASS(CurrencyConfig, ObjectConfig<CurrencyConfig>)
    SS_FIELDS(UsedInGame, CurrencyForKillEnemy)

    std::vector<engine::Ref<Currency>> UsedInGame;
    int CurrencyForKillEnemy = 100;
};

class IPrice : public engine::Reflectable {
  public:
    SS_CLASS(IPrice, engine::Reflectable)
    SS_FIELDS()
    virtual bool IsCanBuy() const = 0;
    virtual void Buy() = 0;
};

class IReward : public engine::Reflectable {
  public:
    SS_CLASS(IReward, engine::Reflectable)
    SS_FIELDS()
    virtual void TakeReward() = 0;
};

class IProduct : public engine::Reflectable {
  public:
    SS_CLASS(IProduct, engine::Reflectable)
    SS_FIELDS()
    virtual IReward* Reward() const = 0;
    virtual IPrice* Price() const = 0;
    virtual bool CanBuy() const = 0;
    virtual bool TryBuy() = 0;
};

class CurrencyReward : public IReward {
  public:
    SS_CLASS(CurrencyReward, IReward)
    // The currency field's name starts with the Cyrillic Es, as the configurations spell it.
    SS_FIELDS(Сurrency, Count)

    engine::Ref<Currency> Сurrency;
    int Count = 0;

    CurrencyReward() = default;
    CurrencyReward(Currency* currency, int count) : Сurrency(currency), Count(count) {}
    void TakeReward() override;
};

void RegisterCurrencyTypes();

}  // namespace game
