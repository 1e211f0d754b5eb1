/*
 * Copies currency counts into VariableTracker. Enabling subscribes one Handler per entry; a change
 * event makes it call Track with its index, which reads the count afresh instead of adding the
 * difference.
 */
#include "game/meta/CurrencyTracker.h"

#include "game/persistence/VariableTracker.h"

namespace game {

std::string CurrencyTracker::VariableName(const Data& entry) const {
    const game::Currency* c = entry.Currency.Get();
    if (!c) return {};
    return KeyPrefix + (entry.isUseCustomName ? entry.name : c->Name());
}

void CurrencyTracker::Track(size_t index) {
    if (index >= Currencies.size()) return;
    const Data& entry = Currencies[index];
    if (const game::Currency* c = entry.Currency.Get())
        VariableTracker::UpdateValue(VariableName(entry), c->Count());
}

void CurrencyTracker::AtFirstFrame() {
    for (size_t i = 0; i < Currencies.size(); ++i) Track(i);
}

void CurrencyTracker::WhenEnabled() {
    _handlers.clear();
    for (size_t i = 0; i < Currencies.size(); ++i) {
        // Held by pointer so the address given to CountChanged stays valid when the vector grows.
        // Its own currency reference lets WhenDisabled unsubscribe from the same currency even if
        // the entry was changed meanwhile.
        auto h = std::make_unique<Handler>(Handler{this, i, Currencies[i].Currency});
        if (game::Currency* c = h->currency.Get()) c->CountChanged.Add(h.get(), &Handler::OnCountChanged);
        _handlers.push_back(std::move(h));
    }
}

void CurrencyTracker::WhenDisabled() {
    for (auto& h : _handlers)
        if (game::Currency* c = h->currency.Get()) c->CountChanged.Remove(h.get(), &Handler::OnCountChanged);
    _handlers.clear();
}

}  // namespace game
