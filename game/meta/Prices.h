// The prices of the economy: what a product costs.
//
// Index
//   CurrencyPrice          Count of one currency
//   Free                   nothing
//   GameProgressionPrice   nothing to pay, but the player must have won _requiresVictories levels
//   MultiplePrice          every price it holds; it can buy only when each can and, for each
//                          currency, the total it asks is there (two prices of 100 coins on 150
//                          coins cannot buy)
#pragma once

#include <vector>

#include "engine/core/Reflection.h"
#include "game/meta/Currency.h"

namespace game {

class CurrencyPrice : public IPrice {
  public:
    SS_CLASS(CurrencyPrice, IPrice)
    SS_FIELDS(Currency, Count)

    engine::Ref<game::Currency> Currency;
    int Count = 0;

    CurrencyPrice() = default;
    CurrencyPrice(game::Currency* currency, int count) : Currency(currency), Count(count) {}
    // False without a currency or with a negative Count (refused in assets).
    bool IsCanBuy() const override;
    // Takes Count without testing first (callers ask IsCanBuy); the count stops at 0.
    void Buy() override;
    void AddCosts(CurrencyCosts& costs) const override;
    void CheckValues(const AssetPlace& at) const override;
    const char* DisplayName() const override { return "Currency price"; }
};

class Free : public IPrice {
  public:
    SS_CLASS(Free, IPrice)
    SS_FIELDS()
    bool IsCanBuy() const override { return true; }
    void Buy() override {}
    const char* DisplayName() const override { return "Free"; }
};

class GameProgressionPrice : public IPrice {
  public:
    SS_CLASS(GameProgressionPrice, IPrice)
    SS_FIELDS(_requiresVictories)

    int _requiresVictories = 4;

    // The saved number of wins; the game flow installs its reader (the wins are its own record).
    static inline double (*WinsCount)() = nullptr;

    bool IsCanBuy() const override;
    void Buy() override {}
    void CheckValues(const AssetPlace& at) const override;
    const char* DisplayName() const override { return "Game progression"; }
};

class MultiplePrice : public IPrice {
  public:
    SS_CLASS(MultiplePrice, IPrice)
    SS_FIELDS(_prices)

    std::vector<engine::Poly<IPrice>> _prices;

    bool IsCanBuy() const override;
    // Every element's Buy in order, landing together.
    void Buy() override;
    void AddCosts(CurrencyCosts& costs) const override;
    void CheckValues(const AssetPlace& at) const override;
    const char* DisplayName() const override { return "Several prices"; }
};

}  // namespace game
