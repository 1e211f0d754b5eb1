// SpellCollector: collects element pickups (water, fire, lightning), equips the matching start
// spell's weapon under a parent transform, starts and stops firing, and drops to the next
// collected element when a weapon runs out of ammunition. A complete component that a player-side
// controller (or a designer's binding) drives; nothing else of the game calls it.
//
// Index
//   TakePickup / StartUse / EndUse          what a controller calls
//   InvokeActivatedSpell / RemoveActivationSpell   the one-off spell beside the equipped weapon
//   SetStartSpell / SelectSpell             equipping by element, at random, or from outside
//   RemoveSpell / RemoveAllSpells           dropping the equipped weapon and the elements
//   IsAutoChangeWeapon, LocalTear, IsDefaultSpell
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/combat/Damageable.h"
#include "game/combat/SpellData.h"
#include "game/combat/SpellWeapon.h"

namespace game {

class SpellCollector : public engine::Behaviour {
  public:
    SS_CLASS(SpellCollector, engine::Behaviour)
    SS_FIELDS(_weaponParent, damageable, _isAutoChangeWeapon)

    void TakePickup(PickupType spell);
    void StartUse();
    void EndUse();
    void InvokeActivatedSpell();
    void RemoveActivationSpell();
    void RemoveAllSpells();
    void RemoveSpell(bool isSilentRemove);

    // A random start spell, the start spell of an element, or the given one.
    void SetStartSpell();
    void SetStartSpell(PickupType pickupType);
    void SetStartSpell(const SpellData& spell);
    // Equips a spell from outside the pickup rules.
    void SelectSpell(const SpellData& spell);

    WeaponBase* SelectedWeaponBase() const { return _selectedWeaponBase.Get(); }
    WeaponBase* ActivatedSpell() const { return _activatedSpell.Get(); }
    const SpellData* UsingSpell() const { return _usingSpell ? &*_usingSpell : nullptr; }
    const std::vector<PickupType>& Spells() const { return _spells; }
    bool IsUsing() const { return _isUsing; }
    bool IsDefaultSpell() const { return !_inventSpellIndex.has_value(); }
    bool IsAutoChangeWeapon() const { return _isAutoChangeWeapon; }
    void SetIsAutoChangeWeapon(bool on);
    // Elements collected beyond what the using spell is crafted from.
    int LocalTear() const;

    // Editor wiring for code-built objects and tests.
    void SetWeaponParent(engine::Transform* t) { _weaponParent.Reset(t); }
    void SetDamageable(Damageable* d) { damageable.Reset(d); }
    // The configuration it reads (fetched on creation; tests hand in their own).
    void SetConfig(SpellsConfig* config) { _config.Reset(config); }

    engine::Event<> OnWeaponShot;
    engine::Event<bool> OnShot;
    engine::Event<WeaponBase*> OnWeaponChange;
    engine::Event<PickupType> OnTakePickup;
    engine::Event<PickupType> OnRemovePickup;
    engine::Event<WeaponBase*> OnSetActiveSpell;

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;

  private:
    void Equip(const SpellData& spell, std::optional<int> index);
    WeaponBase* CreateWeapon(const SpellData& spell);
    void DestroyWeapon(WeaponBase* w);
    void OnBulletCountChange(int value);
    void OnActivatedBulletCountChange(int value);

    std::optional<int> _inventSpellIndex;
    std::vector<PickupType> _spells;
    engine::Ref<engine::Transform> _weaponParent;
    engine::Ref<Damageable> damageable;
    bool _isUsing = false;
    bool _isExternalSpell = false;
    std::optional<SpellData> _usingSpell;
    engine::Ref<WeaponBase> _selectedWeaponBase;
    engine::Ref<engine::SceneObject> _selectedWeaponPrefab;
    engine::Ref<WeaponBase> _activatedSpell;
    engine::Ref<SpellsConfig> _config;
    bool _isAutoChangeWeapon = true;
};

}  // namespace game
