// CurrencyTracker: mirrors currency counts into tracked variables (KeyPrefix + the currency's name,
// or + a custom name), so quests and unlock conditions can ask for coins. Each entry is tracked
// once at the first frame and again whenever its currency's count changes while enabled.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/meta/Currency.h"

namespace game {

class CurrencyTracker : public engine::Behaviour {
  public:
    struct Data : public engine::Reflectable {
        SS_CLASS(Data, engine::Reflectable)
        SS_FIELDS(Currency, isUseCustomName, name)
        engine::Ref<game::Currency> Currency;
        bool isUseCustomName = false;
        std::string name;
    };

    SS_CLASS(CurrencyTracker, engine::Behaviour)
    SS_FIELDS(KeyPrefix, Currencies)

    std::string KeyPrefix;
    std::vector<Data> Currencies;

    // The variable an entry feeds (empty for an entry without a currency).
    std::string VariableName(const Data& entry) const;
    void Track(size_t index);

    void AtFirstFrame() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    struct Handler {
        CurrencyTracker* owner;
        size_t index;
        engine::Ref<game::Currency> currency;
        void OnCountChanged(int) { owner->Track(index); }
    };
    std::vector<std::unique_ptr<Handler>> _handlers;  // parallel to Currencies
};

}  // namespace game
