/*
 * Sells what a shop item offers and keeps its place in a series or an upgrade ladder. A purchase
 * first asks CanBuy, then pays through the product of the item's mode, then stores the moved
 * index, all inside one save scope. Both indexes are read lazily into caches tied to the
 * generation of the open store. The unlock record is built at first use and works on the item's
 * own condition list.
 */
#include "game/meta/ShopItem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/Vibration.h"
#include "game/persistence/SaveSystem.h"

namespace game {

void SkinSelect::Select() {
    SkinsConfig* c = SkinsManager::Config();
    const int index = c ? c->GetSkinIndex(Skin.Get()) : -1;
    if (index >= 0) SkinsManager::SelectSkin(index);
}

bool SkinSelect::IsSelected() const {
    SkinsConfig* c = SkinsManager::Config();
    const int index = c ? c->GetSkinIndex(Skin.Get()) : -1;
    return index >= 0 && SkinsManager::SelectedSkinIndex() == index;
}

void ShopItem::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::Product>("Product");
    b.Field<&Self::IsMultiply>("IsMultiply");
    b.Field<&Self::IsInfinityBuy>("IsInfinityBuy");
    b.Field<&Self::Products>("Products");
    b.Field<&Self::IsUpgradable>("IsUpgradable");
    // Assets are read by these strings: the ladder and condition fields drop their underscore, the
    // two start flags keep it. Renaming one would leave existing assets unmatched.
    b.Field<&Self::_isLoopedUpgrades>("IsLoopedUpgrades");
    b.Field<&Self::_upgrades>("Upgrades");
    b.Field<&Self::IsUnlockable>("IsUnlockable");
    b.Field<&Self::_unlockConditions>("UnlockConditions");
    b.Field<&Self::_isUnlockFromStart>("_isUnlockFromStart");
    b.Field<&Self::_isEarnedFromStart>("_isEarnedFromStart");
    b.Field<&Self::Selected>("Selected");
}

void ShopItem::OnLoaded() {
    CheckValues(AssetPlace::Of(this, "Shop/" + Name()));
}

void ShopItem::CheckValues(const AssetPlace& at) const {
    Product.CheckValues(at.At("Product"));
    for (size_t i = 0; i < Products.size(); ++i) Products[i].CheckValues(at.At("Products").At(i));
    for (size_t i = 0; i < _upgrades.size(); ++i) _upgrades[i].CheckValues(at.At("Upgrades").At(i));
    for (size_t i = 0; i < _unlockConditions.size(); ++i)
        if (_unlockConditions[i]) _unlockConditions[i]->CheckValues(at.At("UnlockConditions").At(i));
    if (IsUpgradable && _upgrades.empty())
        at.At("Upgrades")
            .Fail(std::string("Upgrades is empty: an upgradable item") +
                  (_isLoopedUpgrades ? " with looped upgrades" : "") + " needs at least one rung");
    if (IsMultiply && !IsUpgradable && Products.empty())
        at.At("Products").Fail("Products is empty: a series (IsMultiply) needs at least one product");
}

// Buying ---------------------------------------------------------------------------------------
bool ShopItem::CanBuy() const {
    auto& self = const_cast<ShopItem&>(*this);  // the indexes are read lazily into their caches
    if (IsUnlockable && !self.IsUnlocked()) return false;
    if (IsUpgradable) {
        const int n = static_cast<int>(_upgrades.size());
        // With four rungs, index 2 can still sell rung 3, while at index 3 the sum 4 reaches n.
        // Testing n == 0 here also keeps the null of GetNextProduct from being used below.
        if (n == 0 || self.CurrentUpgradeIndex() + 1 >= n) return false;  // the last rung is reached
        return self.GetNextProduct()->CanBuy();
    }
    if (!IsMultiply) return Product.CanBuy();
    // Tested first because GetCurrentMultiplyProduct clamps to the last product, so a sold-out
    // series would otherwise offer that one again.
    if (self.IsReachMultiplyLimit()) return false;
    const game::Product* p = self.GetCurrentMultiplyProduct();
    return p && p->CanBuy();
}

bool ShopItem::TryBuy() {
    // Also refuses the last rung of a ladder: buying it again would take the price and give nothing.
    if (!CanBuy()) return false;
    SaveScope purchase;
    if (IsUpgradable) {
        // The target rung is fixed before paying, so the rung recorded is the one sold, whatever
        // its reward does. A refused payment returns before the index moves.
        const int next = CurrentUpgradeIndex() + 1;
        if (!GetNextProduct()->TryBuy()) return false;
        SetCurrentUpgradeIndex(next);
        return true;
    }
    if (!IsMultiply) return Product.TryBuy();
    const int next = MultiplyProductIndex() + 1;
    if (!GetCurrentMultiplyProduct()->TryBuy()) return false;
    // With three products the first purchase stores 1 and the third stores 3, which is sold out.
    // An endless series at 3 asks for 4 and is clamped back to 3.
    SetMultiplyProductIndex(next);
    return true;
}

IProduct* ShopItem::GetProduct() {
    if (IsUpgradable) {
        const int n = static_cast<int>(_upgrades.size());
        return n == 0 ? nullptr : &_upgrades[std::min(CurrentUpgradeIndex(), n - 1)];
    }
    if (IsMultiply) return GetCurrentMultiplyProduct();
    return &Product;
}

UpgradableProduct* ShopItem::GetNextProduct() {
    const int n = static_cast<int>(_upgrades.size());
    // On the last rung this gives that same rung instead of running past the end, so a result that
    // is not null does not mean something is left to buy; CanBuy decides that.
    return n == 0 ? nullptr : &_upgrades[std::min(CurrentUpgradeIndex() + 1, n - 1)];
}

game::Product* ShopItem::GetCurrentMultiplyProduct() {
    const int n = static_cast<int>(Products.size());
    return n == 0 ? nullptr : &Products[std::min(MultiplyProductIndex(), n - 1)];
}

bool ShopItem::IsReachMultiplyLimit() {
    return MultiplyProductIndex() >= static_cast<int>(Products.size()) && !IsInfinityBuy;
}

// Indexes --------------------------------------------------------------------------------------
int ShopItem::LoadIndex(IndexCache& cache, const std::string& key, int highest) {
    // A cached index counts for one store generation only; once another store is open the key is
    // read afresh.
    if (!cache.value || cache.generation != engine::Preferences::Generation()) {
        const int saved = SaveSystem::Load<int32_t>(key, 0);
        // If the highest index is 3, a saved 7 becomes 3 and a saved -2 becomes 0. Only the cache
        // takes the corrected number, so the warning comes once per read of the store.
        const int sound = std::clamp(saved, 0, highest);
        if (sound != saved) WarnBadSavedValue(key, saved, sound);
        cache.value = sound;
        cache.generation = engine::Preferences::Generation();
    }
    // Clamped again because the product list or the loop flag can change after the value was
    // cached.
    return std::clamp(*cache.value, 0, highest);
}

void ShopItem::SaveIndex(IndexCache& cache, const std::string& key, int value) {
    SaveSystem::Save<int32_t>(key, value);
    cache.value = value;
    cache.generation = engine::Preferences::Generation();
}

int ShopItem::CurrentUpgradeIndex() {
    return LoadIndex(_upgradeIndex, PrefsKey(),
                     UpgradeIndexRule::Highest(static_cast<int>(_upgrades.size()), _isLoopedUpgrades));
}

void ShopItem::SetCurrentUpgradeIndex(int value) {
    const int n = static_cast<int>(_upgrades.size());
    // The result is used as a subscript below, so with rungs present the rule must return 0 to n -
    // 1.
    const int stored = UpgradeIndexRule::Apply(value, n, _isLoopedUpgrades);
    SaveIndex(_upgradeIndex, PrefsKey(), stored);
    // Raised after the save, so a handler that asks for the current index gets the new rung.
    // During TryBuy it still runs inside the purchase's save scope.
    Upgraded.Invoke(n == 0 ? nullptr : _upgrades[stored].TypedReward());
}

int ShopItem::MultiplyProductIndex() {
    // The number of products itself is a sound index: the series is sold out (or, with
    // IsInfinityBuy, its last product repeats).
    return LoadIndex(_multiplyIndex, MultiplyPrefsKey(), static_cast<int>(Products.size()));
}

void ShopItem::SetMultiplyProductIndex(int value) {
    SaveIndex(_multiplyIndex, MultiplyPrefsKey(), std::clamp(value, 0, static_cast<int>(Products.size())));
}

std::vector<Upgrade*> ShopItem::Upgrades() {
    // The flag marks the list as built, so an empty ladder is not gathered again. The result is a
    // snapshot of the rungs at the first call.
    if (!_upgradeCacheBuilt) {
        for (auto& u : _upgrades) _upgradeCache.push_back(u.TypedReward());
        _upgradeCacheBuilt = true;
    }
    return _upgradeCache;
}

Upgrade* ShopItem::CurrentUpgrade() {
    const int n = static_cast<int>(_upgrades.size());
    return n == 0 ? nullptr : _upgrades[std::min(CurrentUpgradeIndex(), n - 1)].TypedReward();
}

// Unlocking ------------------------------------------------------------------------------------
UnlockableItem& ShopItem::UnlockableItem() {
    // The record points at _unlockConditions and its callback holds this, so the item must stay at
    // its address while the record lives. The word class is needed because inside ShopItem the
    // plain name finds this method.
    if (!_unlockable)
        _unlockable = std::make_unique<class UnlockableItem>(SavingKey(), &_unlockConditions,
                                                             _isUnlockFromStart, _isEarnedFromStart, [this] {
                                                                 if (IReward* r = Product.Reward())
                                                                     r->TakeReward();
                                                             });
    return *_unlockable;
}

void ShopItem::SetIsUnlockFromStart(bool value) {
    _isUnlockFromStart = value;
    // Without a record there is nothing to forward: UnlockableItem() passes the new flag when it
    // builds one.
    if (_unlockable) _unlockable->SetIsUnlockFromStart(value);
}

void ShopItem::SetIsEarnedFromStart(bool value) {
    _isEarnedFromStart = value;
    if (_unlockable) _unlockable->SetIsEarnedFromStart(value);
}

bool ShopItem::IsUnlocked() {
    // The flag is tested first, so an item that needs no unlocking does not create a record here.
    return !IsUnlockable || UnlockableItem().IsUnlocked();
}

bool ShopItem::IsEarnedReward() {
    return IsUnlockable && UnlockableItem().IsEarnedReward();
}

// ShopHandler, UpgradeBehavior -------------------------------------------------------------------
bool ShopHandler::TryBuy(ShopItem& item) {
    if (!item.TryBuy()) return false;
    Vibration::VibratePeek();
    SoundPlayer::PlaySoundFx("Upgrade_Successful");
    return true;
}

std::string UpgradeBehavior::KeyPostfix() const {
    // The name is the identity of the level: components that resolve to the same name share one
    // saved value.
    return GetSceneObject() ? GetSceneObject()->Name() : Name();
}

int UpgradeBehavior::Level() const {
    const int saved = SaveSystem::Load<int32_t>(PrefsKey(), 0);
    if (saved >= 0) return saved;
    WarnBadSavedValue(PrefsKey(), saved, 0);
    return 0;
}

void UpgradeBehavior::SetLevel(int value) {
    SaveSystem::Save<int32_t>(PrefsKey(), std::max(value, 0));
}

void UpgradeBehavior::Init() {
    // Applies the saved level without changing the store or running the action.
    SetLevelInternal(Level());
}

void UpgradeBehavior::Upgrade() {
    // The sum is made in 64 bits, so level 2147483647 does not overflow before it is brought back
    // into the range of int.
    SetLevel(SaturatedInt(static_cast<int64_t>(Level()) + 1));
    // The level is read back so that the subclass hook gets the stored number; the action follows
    // once the hook has applied it.
    SetLevelInternal(Level());
    FireIfSet(_upgradeAction);
}

}  // namespace game
