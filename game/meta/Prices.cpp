/*
 * Decides whether prices can be paid and takes the payment. IsCanBuy and Buy are separate steps,
 * and AddCosts lets a MultiplePrice total what its elements ask of each currency.
 */
#include "game/meta/Prices.h"

#include "engine/core/Log.h"
#include "game/persistence/SaveSystem.h"

namespace game {

bool CurrencyPrice::IsCanBuy() const {
    const game::Currency* c = Currency.Get();
    return c && Count >= 0 && c->Count() >= Count;
}

void CurrencyPrice::Buy() {
    game::Currency* c = Currency.Get();
    // Negating a Count of -5 would add 5 to the currency, so a negative one is refused here too.
    if (!c || Count < 0) return;
    c->Add(-static_cast<int64_t>(Count));
}

void CurrencyPrice::AddCosts(CurrencyCosts& costs) const {
    if (const game::Currency* c = Currency.Get()) costs[c] += Count;
}

void CurrencyPrice::CheckValues(const AssetPlace& at) const {
    at.RequireNotNegative("Count", Count);
}

bool GameProgressionPrice::IsCanBuy() const {
    const double wins = WinsCount ? WinsCount() : 0.0;
    // With 4 required, 3 wins fail (3 > 3) and 4 pass. Without a reader the wins are 0.
    return wins > static_cast<double>(_requiresVictories) - 1;
}

void GameProgressionPrice::CheckValues(const AssetPlace& at) const {
    at.RequireNotNegative("_requiresVictories", _requiresVictories);
}

bool MultiplePrice::IsCanBuy() const {
    for (const auto& p : _prices)
        if (p && !p->IsCanBuy()) return false;
    // Each element may afford its own part; the whole must be there for every currency.
    CurrencyCosts costs;
    // A nested MultiplePrice adds into the same map, so its parts count towards the same totals.
    AddCosts(costs);
    for (const auto& [currency, total] : costs)
        if (currency->Count() < total) return false;
    return true;
}

void MultiplePrice::Buy() {
    SaveScope payment;
    for (auto& p : _prices)
        if (p) p->Buy();
}

void MultiplePrice::AddCosts(CurrencyCosts& costs) const {
    for (const auto& p : _prices)
        if (p) p->AddCosts(costs);
}

void MultiplePrice::CheckValues(const AssetPlace& at) const {
    for (size_t i = 0; i < _prices.size(); ++i)
        if (_prices[i]) _prices[i]->CheckValues(at.At("_prices").At(i));
}

}  // namespace game
