#include "game/meta/Currency.h"

#include "game/persistence/SaveSystem.h"

namespace game {

int Currency::Count() const {
    return SaveSystem::Load<int32_t>(PrefsKey(), StartCount);
}

void Currency::SetCount(int value) {
    const int old = Count();
    if (value < 0) value = 0;
    SaveSystem::Save<int32_t>(PrefsKey(), value);
    CountChanged.Invoke(value - old);
}

void CurrencyReward::TakeReward() {
    if (Currency* c = Сurrency.Get()) c->SetCount(c->Count() + Count);
}

void RegisterCurrencyTypes() {
    engine::RegisterType<Currency>();
    engine::RegisterType<CurrencyConfig>();
    engine::RegisterType<CurrencyReward>();
}

}  // namespace game
