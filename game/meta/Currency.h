// Currencies and the strategies the economy is built from. The rest of the meta-game (shop items,
// upgrades, quests, the daily reward) combines these pieces; see Prices.h, Rewards.h, Product.h,
// Unlocks.h, Upgrades.h and ShopItem.h.
//
// Index
//   SaturatedInt      a 64-bit sum brought into the 32-bit range (counts never wrap around)
//   AssetPlace        where a designer's value sits (file and JSON pointer), for load errors
//   WarnBadSavedValue the one warning about a saved value read as the nearest sound one
//   Currency          a configuration asset whose count lives in the save store ("Currency." + name);
//                     every change raises CountChanged with the signed difference
//   LimitedCurrency   a currency whose count never goes above MaxCount
//   RuntimeCurrency   a currency kept in memory for one run of the game
//   CurrencyConfig    the game's currencies and the payout per enemy killed
//   IPrice            IsCanBuy / Buy (AddCosts: what it takes of each currency)
//   IReward           TakeReward
//   IProduct          a reward bought for a price
//   CurrencyReward    adds Count to a currency
//
// Every implementing type of IPrice, IReward and the other interfaces carries a DisplayName, the
// text a tool offers when a designer chooses the type of an interface field.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

constexpr int SaturatedInt(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

struct AssetPlace {
    std::string file;
    std::string pointer;
    AssetPlace At(std::string_view member) const { return {file, pointer + "/" + std::string(member)}; }
    AssetPlace At(size_t index) const { return At(std::to_string(index)); }
    [[noreturn]] void Fail(const std::string& problem) const;
    // Fails with "<field> is <value>: it must be 0 or more" for a negative value.
    void RequireNotNegative(std::string_view field, int64_t value) const;
    // The place of an asset itself (its file, the root pointer).
    static AssetPlace Of(const engine::Object* asset, std::string_view fallbackName);
};

// One warning per key and store: a saved value that cannot be (edited by hand, or from an older
// build) is read as `used`; the store is left as it is.
void WarnBadSavedValue(const std::string& key, int64_t saved, int64_t used);

class Currency : public engine::DataAsset {
  public:
    SS_CLASS(Currency, engine::DataAsset)
    SS_FIELDS(StartCount, ShopIcon)

    int StartCount = 0;
    engine::Ref<engine::Texture> ShopIcon;

    std::string PrefsKey() const { return "Currency." + Name(); }
    // Read from the store at every call. A saved count below 0 (edited by hand) reads as 0, with
    // one warning naming the key; the store is not written.
    virtual int Count() const;
    // Below 0 becomes 0; saved at once; CountChanged carries new - old (also when 0).
    virtual void SetCount(int value);
    // Count + amount, saturating at the 32-bit limits.
    void Add(int64_t amount) { SetCount(SaturatedInt(static_cast<int64_t>(Count()) + amount)); }

    engine::Event<int> CountChanged;

    void OnLoaded() override;
    virtual void CheckValues(const AssetPlace& at) const;
};

class LimitedCurrency : public Currency {
  public:
    SS_CLASS(LimitedCurrency, Currency)
    SS_FIELDS(MaxCount)

    int MaxCount = std::numeric_limits<int>::max();

    // Lowered to MaxCount first, then as Currency.
    void SetCount(int value) override;
    void CheckValues(const AssetPlace& at) const override;
};

class RuntimeCurrency : public Currency {
  public:
    SS_CLASS(RuntimeCurrency, Currency)
    SS_FIELDS()

    // Filled with StartCount at the first read or write; never saved; may go below 0.
    int Count() const override;
    void SetCount(int value) override;
    void CheckValues(const AssetPlace&) const override {}

  private:
    mutable std::optional<int> _count;
};

class CurrencyConfig : public ObjectConfig<CurrencyConfig> {
  public:
    SS_CLASS(CurrencyConfig, ObjectConfig<CurrencyConfig>)
    SS_FIELDS(UsedInGame, CurrencyForKillEnemy)

    std::vector<engine::Ref<Currency>> UsedInGame;
    int CurrencyForKillEnemy = 100;
};

// What a price takes of each currency, summed over everything it holds.
using CurrencyCosts = std::map<const Currency*, int64_t>;

class IPrice : public engine::Reflectable {
  public:
    SS_CLASS(IPrice, engine::Reflectable)
    SS_FIELDS()
    virtual bool IsCanBuy() const = 0;
    virtual void Buy() = 0;
    virtual void AddCosts(CurrencyCosts& costs) const { (void)costs; }
    virtual void CheckValues(const AssetPlace& at) const { (void)at; }
    virtual const char* DisplayName() const = 0;
};

class IReward : public engine::Reflectable {
  public:
    SS_CLASS(IReward, engine::Reflectable)
    SS_FIELDS()
    virtual void TakeReward() = 0;
    virtual void CheckValues(const AssetPlace& at) const { (void)at; }
    virtual const char* DisplayName() const = 0;
};

// A plain interface (not reflected): the shop item, an asset, implements it beside its asset base.
class IProduct {
  public:
    virtual ~IProduct() = default;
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
    // Adds Count, saturating; a negative Count (refused in assets) gives nothing.
    void TakeReward() override;
    void CheckValues(const AssetPlace& at) const override;
    const char* DisplayName() const override { return "Currency reward"; }
};

// Every type of the meta-game, entered into the name registry.
void RegisterCurrencyTypes();

}  // namespace game
