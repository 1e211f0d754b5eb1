// Shop items: a configuration asset that sells a single product, a series of products one after
// the other, or an upgrade ladder one rung at a time, optionally locked behind unlock conditions
// with a one-time unlock reward. The daily reward and the shop screens stand on it.
//
// Index
//   ISelected, SkinSelect   what an item selects (SkinSelect: an opened skin in SkinsManager)
//   ShopItem                the asset: CanBuy / TryBuy by mode, the indexes, the unlock record
//   ShopHandler::TryBuy     a purchase with a short vibration and "Upgrade_Successful"
//   UpgradeBehavior         a component whose level ("upgrades." + KeyPostfix) is bought
//
// Modes (checked in this order): locked (IsUnlockable and not unlocked) sells nothing; IsUpgradable
// sells Upgrades[CurrentUpgradeIndex + 1] and moves the index by the ladder rule (Upgrades.h); not
// IsMultiply sells Product; IsMultiply sells Products[MultiplyProductIndex] and moves the index on.
// A finite series sells out: its index stops at the number of Products and nothing is sold after.
// With IsInfinityBuy the index stops there too and the last product is sold again and again.
//
// Saved keys: "shop." + name + ".Upgrades" (upgrade index), "shop." + name + ".m" (series
// index), "Unlocks." + name (unlock record). Each index is read once from the store (again after
// the store changes) and saved at once on every change. A saved index outside what the item can
// hold (edited by hand, or the asset lost products since) reads as the nearest index it can hold,
// with one warning naming the key; the store keeps the old value until the index next changes.
//
// Every purchase writes its payment, its reward and the new index in one group of saves.
//
// Use (the daily reward, quests):
//   ShopItem* item = engine::Resources::Load<ShopItem>("Shop/DailyCoins");
//   if (item->CanBuy()) item->TryBuy();            // or ShopHandler::TryBuy(*item) for the feedback
//   item->GetCurrentMultiplyProduct()->Reward()    // what the next purchase of a series gives
//   item->Upgraded.Add(this, &Me::OnUpgraded);     // the ladder's new current Upgrade
//   item->TryUnlock(); item->TryEarnReward();      // open it when its conditions match; pay once
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "game/meta/Currency.h"
#include "game/meta/Product.h"
#include "game/meta/Skins.h"
#include "game/meta/Unlocks.h"
#include "game/meta/Upgrades.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class ISelected : public engine::Reflectable {
  public:
    SS_CLASS(ISelected, engine::Reflectable)
    SS_FIELDS()
    virtual void Select() = 0;
    virtual void Deselect() = 0;
    virtual bool IsSelected() const = 0;
    virtual const char* DisplayName() const = 0;
};

class SkinSelect : public ISelected {
  public:
    SS_CLASS(SkinSelect, ISelected)
    SS_FIELDS(Skin)
    engine::Ref<SkinData> Skin;
    // Selects the skin when it is opened (a closed or unlisted one is left alone).
    void Select() override;
    void Deselect() override {}
    bool IsSelected() const override;
    const char* DisplayName() const override { return "Skin"; }
};

class ShopItem : public engine::DataAsset, public IProduct, public IUnlockable, public IUpgradeHolder {
  public:
    SS_CLASS(ShopItem, engine::DataAsset)
    // Written out: the saved names of three fields are also the names of interface members.
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    game::Product Product;
    bool IsMultiply = false;
    bool IsInfinityBuy = false;
    std::vector<game::Product> Products;
    bool IsUpgradable = false;
    bool _isLoopedUpgrades = false;
    std::vector<UpgradableProduct> _upgrades;
    bool IsUnlockable = false;
    UnlockConditionList _unlockConditions;
    bool _isUnlockFromStart = false;
    bool _isEarnedFromStart = false;
    engine::Poly<ISelected> Selected;

    std::string PrefsKey() const { return "shop." + Name() + ".Upgrades"; }
    std::string MultiplyPrefsKey() const { return "shop." + Name() + ".m"; }
    std::string SavingKey() const { return "Unlocks." + Name(); }

    // Refuses (the load fails, naming the file and field) negative counts in prices and rewards, an
    // upgradable item without rungs and a series without products.
    void OnLoaded() override;
    void CheckValues(const AssetPlace& at) const;

    // IProduct
    IReward* Reward() const override { return Product.Reward(); }
    IPrice* Price() const override { return Product.Price(); }
    bool CanBuy() const override;
    bool TryBuy() override;

    // The product the next purchase sells (or sold last, for a sold-out series); null when the
    // mode has no product to show.
    IProduct* GetProduct();
    UpgradableProduct* GetNextProduct();
    game::Product* GetCurrentMultiplyProduct();
    bool IsReachMultiplyLimit();
    int MultiplyProductIndex();
    void SetMultiplyProductIndex(int value);
    const std::vector<UpgradableProduct>& UpgradeProducts() const { return _upgrades; }

    // IUpgradeHolder
    std::vector<Upgrade*> Upgrades() override;
    bool IsLoopedUpgrades() const override { return _isLoopedUpgrades; }
    void SetIsLoopedUpgrades(bool value) override { _isLoopedUpgrades = value; }
    int CurrentUpgradeIndex() override;
    void SetCurrentUpgradeIndex(int value) override;
    Upgrade* CurrentUpgrade() override;
    template <class T>
    std::unique_ptr<UpgradeContainer<T>> GetContainer() {
        return std::make_unique<UpgradeContainer<T>>(*this);
    }

    // IUnlockable: not IsUnlockable means always unlocked and never an unlock reward.
    class UnlockableItem& UnlockableItem();
    const UnlockConditionList& UnlockConditions() const override { return _unlockConditions; }
    bool IsUnlockFromStart() const override { return _isUnlockFromStart; }
    void SetIsUnlockFromStart(bool value) override;
    bool IsEarnedFromStart() const override { return _isEarnedFromStart; }
    void SetIsEarnedFromStart(bool value) override;
    bool TryUnlock() override { return UnlockableItem().TryUnlock(); }
    bool TryEarnReward() override { return UnlockableItem().TryEarnReward(); }
    void ForceUnlock() override { UnlockableItem().ForceUnlock(); }
    void ForceEarnReward() override { UnlockableItem().ForceEarnReward(); }
    bool IsUnlocked() override;
    bool IsEarnedReward() override;

  private:
    struct IndexCache {
        std::optional<int> value;
        uint64_t generation = 0;
    };
    int LoadIndex(IndexCache& cache, const std::string& key, int highest);
    void SaveIndex(IndexCache& cache, const std::string& key, int value);
    IndexCache _upgradeIndex, _multiplyIndex;
    std::unique_ptr<class UnlockableItem> _unlockable;
    std::vector<Upgrade*> _upgradeCache;
    bool _upgradeCacheBuilt = false;
};

class ShopHandler {
  public:
    static bool TryBuy(ShopItem& item);
};

class UpgradeBehavior : public engine::Behaviour {
  public:
    SS_CLASS(UpgradeBehavior, engine::Behaviour)
    SS_FIELDS(_upgradeAction)
    SS_METHODS(Upgrade, Init)

    engine::Ref<ActionBase> _upgradeAction;

    // The scene object's name unless a subclass says otherwise.
    virtual std::string KeyPostfix() const;
    std::string PrefsKey() const { return "upgrades." + KeyPostfix(); }
    // Saved under PrefsKey, default 0; a negative saved level reads as 0 with a warning.
    int Level() const;
    void SetLevel(int value);
    void Init();
    // Level + 1 (saturating) saved and applied, then the action.
    void Upgrade();

  protected:
    virtual void SetLevelInternal(int levelIndex) { (void)levelIndex; }
};

}  // namespace game
