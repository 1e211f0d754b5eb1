/*
 * Registers the currency, price, reward, product, unlock and upgrade types with the engine's
 * reflection, then calls the registration functions for daily rewards, quests and skins.
 */
#include "game/meta/Currency.h"
#include "game/meta/CurrencyTracker.h"
#include "game/meta/DailyReward.h"
#include "game/meta/Prices.h"
#include "game/meta/Product.h"
#include "game/meta/Quest.h"
#include "game/meta/Rewards.h"
#include "game/meta/ShopItem.h"
#include "game/meta/Skins.h"
#include "game/meta/Unlocks.h"
#include "game/meta/Upgrades.h"

namespace game {

void RegisterCurrencyTypes() {
    using engine::RegisterType;
    RegisterType<Currency>();
    RegisterType<LimitedCurrency>();
    RegisterType<RuntimeCurrency>();
    RegisterType<CurrencyConfig>();
    RegisterType<CurrencyPrice>();
    // Product's constructor puts a Free into _price, so this type is in use even where no price is
    // set.
    RegisterType<Free>();
    RegisterType<GameProgressionPrice>();
    RegisterType<MultiplePrice>();
    RegisterType<CurrencyReward>();
    RegisterType<ChestReward>();
    RegisterType<CustomEventReward>();
    RegisterType<IntEventReward>();
    RegisterType<VoidEventReward>();
    RegisterType<UnlockSkin>();
    RegisterType<Product>();
    RegisterType<MonoProduct>();
    RegisterType<CurrencyTracker>();
    RegisterType<CheckTrackingVariable>();
    RegisterType<Conditions::SavedCounterCondition>();
    RegisterType<MonoUnlock>();
    RegisterType<UpgradeExample>();
    RegisterType<UpgradableProduct>();
    RegisterType<MonoUpgrades>();
    RegisterType<UsageUpgradeExample>();
    RegisterType<SkinSelect>();
    RegisterType<ShopItem>();
    // These three features keep lists of their own. The quest types, for instance, are registered
    // at the end of Quests.cpp, and a new one belongs there.
    RegisterDailyRewardTypes();
    RegisterQuestTypes();
    RegisterSkinTypes();
}

}  // namespace game
