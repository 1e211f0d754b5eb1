// Upgrade ladders: an ordered array of upgrade records with a current index.
//
// Index
//   Upgrade               a record of upgrade data; as a reward it gives nothing by itself
//   UpgradeExample        the example upgrade: Damage
//   UpgradableProduct     a price and an Upgrade as reward
//   UpgradeIndexRule      how every holder brings a new index into its ladder
//   IUpgradeHolder        Upgrades, IsLoopedUpgrades, CurrentUpgradeIndex, CurrentUpgrade, Upgraded
//   MonoUpgrades          a component holding a ladder, its index in memory
//   Upgrades<T>           a plain holder of a typed ladder
//   UpgradeContainer<T>   a typed view over any holder
//   UsageUpgradeExample   a component showing the three in use
//
// The index rule (n rungs): without looping the index is clamped to 0 … n − 1. With looping it is
// taken modulo n − 1 (floor division: never negative): stepping runs 0, 1, …, n − 2 and back to 0,
// so the last rung is the price of going round again. A looped ladder of 2 rungs therefore stays
// at 0 and each purchase pays the second rung; one of 1 rung stays at 0 (nothing to buy). A ladder
// of 0 rungs is refused when its asset loads, and a holder with none keeps the index at 0.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/meta/Currency.h"
#include "game/meta/Product.h"

namespace game {

class Upgrade : public IReward {
  public:
    SS_CLASS(Upgrade, IReward)
    SS_FIELDS()
    void TakeReward() override {}
};

class UpgradeExample : public Upgrade {
  public:
    SS_CLASS(UpgradeExample, Upgrade)
    SS_FIELDS(Damage)
    int Damage = 0;
    const char* DisplayName() const override { return "Example upgrade"; }
};

class UpgradableProduct : public ProductBase<Upgrade, IPrice> {
  public:
    SS_CLASS(UpgradableProduct, ProductBase<Upgrade, IPrice>)
    SS_FIELDS()
};

struct UpgradeIndexRule {
    // The index a holder of `count` rungs stores when asked to take `value`.
    static int Apply(int64_t value, int count, bool looped);
    // The largest index the rule can give (what a saved index past the ladder reads as).
    static int Highest(int count, bool looped);
};

class IUpgradeHolder {
  public:
    virtual ~IUpgradeHolder() = default;
    virtual std::vector<Upgrade*> Upgrades() = 0;
    virtual bool IsLoopedUpgrades() const = 0;
    virtual void SetIsLoopedUpgrades(bool value) = 0;
    virtual int CurrentUpgradeIndex() = 0;
    // Every set raises Upgraded, also when the index does not change.
    virtual void SetCurrentUpgradeIndex(int value) = 0;
    virtual Upgrade* CurrentUpgrade() = 0;
    engine::Event<Upgrade*> Upgraded;
};

template <class T>
class UpgradeContainer;

class MonoUpgrades : public engine::Behaviour, public IUpgradeHolder {
  public:
    SS_CLASS(MonoUpgrades, engine::Behaviour)
    // Written out: their names in the asset ("Upgrades", "IsLoopedUpgrades") name members too.
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    std::vector<engine::Poly<Upgrade>> _upgrades;
    bool _isLoopedUpgrades = false;

    std::vector<Upgrade*> Upgrades() override;
    bool IsLoopedUpgrades() const override { return _isLoopedUpgrades; }
    void SetIsLoopedUpgrades(bool value) override { _isLoopedUpgrades = value; }
    int CurrentUpgradeIndex() override { return _currentUpgradeIndex; }
    void SetCurrentUpgradeIndex(int value) override;
    Upgrade* CurrentUpgrade() override;
    template <class T>
    std::unique_ptr<UpgradeContainer<T>> GetContainer() {
        return std::make_unique<UpgradeContainer<T>>(*this);
    }

  private:
    int _currentUpgradeIndex = 0;
};

template <class T>
class Upgrades {
  public:
    Upgrades(std::vector<T*> upgrades, int currentUpgrade, bool isLoopedUpgrades)
        : Array(std::move(upgrades)), IsLoopedUpgrades(isLoopedUpgrades) {
        _currentUpgradeIndex =
            UpgradeIndexRule::Apply(currentUpgrade, static_cast<int>(Array.size()), IsLoopedUpgrades);
    }
    std::vector<T*> Array;
    bool IsLoopedUpgrades = false;
    engine::Event<T*> Upgraded;

    int CurrentUpgradeIndex() const { return _currentUpgradeIndex; }
    void SetCurrentUpgradeIndex(int value) {
        _currentUpgradeIndex =
            UpgradeIndexRule::Apply(value, static_cast<int>(Array.size()), IsLoopedUpgrades);
        Upgraded.Invoke(CurrentUpgrade());
    }
    T* CurrentUpgrade() const {
        return _currentUpgradeIndex < static_cast<int>(Array.size()) ? Array[_currentUpgradeIndex] : nullptr;
    }
    // A plain holder is already typed; it offers no container.
    template <class U>
    [[noreturn]] std::unique_ptr<UpgradeContainer<U>> GetContainer() {
        throw std::logic_error("Upgrades<T>::GetContainer is not implemented");
    }

  private:
    int _currentUpgradeIndex = 0;
};

// A typed view over a holder. Made over a holder whose upgrades are not all T, it throws
// std::invalid_argument naming the first that is not. It unsubscribes from the holder when it
// goes, so it must not outlive the holder.
template <class T>
class UpgradeContainer : public IUpgradeHolder {
  public:
    explicit UpgradeContainer(IUpgradeHolder& holder) : _holder(holder) {
        for (Upgrade* u : holder.Upgrades()) {
            T* t = dynamic_cast<T*>(u);
            if (!t)
                throw std::invalid_argument(std::string("upgrade container: an upgrade of the ladder is a ") +
                                            (u ? u->GetClass().name : std::string("null")) + ", not a " +
                                            T::StaticTypeName());
            TypedUpgrades.push_back(t);
        }
        _holder.Upgraded.Add(this, &UpgradeContainer::OnHolderUpgraded);
    }
    ~UpgradeContainer() override { _holder.Upgraded.Remove(this, &UpgradeContainer::OnHolderUpgraded); }
    UpgradeContainer(const UpgradeContainer&) = delete;
    UpgradeContainer& operator=(const UpgradeContainer&) = delete;

    std::vector<T*> TypedUpgrades;
    engine::Event<T*> TypedUpgraded;
    T* TypedCurrentUpgrade() { return dynamic_cast<T*>(_holder.CurrentUpgrade()); }

    std::vector<Upgrade*> Upgrades() override { return _holder.Upgrades(); }
    // Its own flag, which nothing reads: the holder's rule decides.
    bool IsLoopedUpgrades() const override { return _isLoopedUpgrades; }
    void SetIsLoopedUpgrades(bool value) override { _isLoopedUpgrades = value; }
    int CurrentUpgradeIndex() override { return _holder.CurrentUpgradeIndex(); }
    void SetCurrentUpgradeIndex(int value) override { _holder.SetCurrentUpgradeIndex(value); }
    Upgrade* CurrentUpgrade() override { return _holder.CurrentUpgrade(); }

  private:
    void OnHolderUpgraded(Upgrade* u) {
        TypedUpgraded.Invoke(dynamic_cast<T*>(u));
        Upgraded.Invoke(u);
    }
    IUpgradeHolder& _holder;
    bool _isLoopedUpgrades = false;
};

class ShopItem;

class UsageUpgradeExample : public engine::Behaviour {
  public:
    SS_CLASS(UsageUpgradeExample, engine::Behaviour)
    SS_FIELDS(ScriptableUpgrades)
    SS_METHODS(UpgradeScriptable, UpgradeMono, BuyScriptable)

    engine::Ref<ShopItem> ScriptableUpgrades;

    void WhenCreated() override;
    void AtFirstFrame() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;
    void UpgradeScriptable();
    void UpgradeMono();
    void BuyScriptable();

  private:
    void OnScriptable(UpgradeExample* u);
    void OnMono(UpgradeExample* u);
    std::unique_ptr<UpgradeContainer<UpgradeExample>> _scriptable;
    std::unique_ptr<UpgradeContainer<UpgradeExample>> _mono;
};

}  // namespace game
