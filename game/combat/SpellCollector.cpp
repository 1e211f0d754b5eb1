/*
 * Keeps a first-in, first-out list of collected elements and one equipped weapon that normally
 * follows from its front. A pickup appends to the list and leads through SetStartSpell or Equip to
 * CreateWeapon; the weapon's bullet count event later leads back to RemoveSpell, which drops the
 * front element, and the next one is equipped. A one-off spell lives beside it in _activatedSpell
 * with its own handler. Each weapon's handler is removed before the collector destroys that
 * weapon.
 */
#include "game/combat/SpellCollector.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void SpellCollector::WhenCreated() {
    if (!_config) _config = SpellsConfig::Instance();
}

void SpellCollector::WhenDestroyed() {
    if (WeaponBase* w = _selectedWeaponBase.Get())
        w->OnBulletCountChange.Remove(this, &SpellCollector::OnBulletCountChange);
    if (WeaponBase* w = _activatedSpell.Get())
        w->OnBulletCountChange.Remove(this, &SpellCollector::OnActivatedBulletCountChange);
}

WeaponBase* SpellCollector::CreateWeapon(const SpellData& spell) {
    const SpellDataBase* data = spell.Data();
    const engine::SceneObject* prefab = data ? data->WeaponBasePrefab() : nullptr;
    if (!prefab) {
        SS_LOG_ERROR("spell collector on '{}': the spell '{}' has no weapon template",
                     GetSceneObject()->Name(), spell.Name());
        return nullptr;
    }
    engine::Transform* parent = _weaponParent.Get() ? _weaponParent.Get() : GetTransform();
    engine::SceneObject* go = engine::Instantiate(prefab, parent);
    WeaponBase* w = go ? go->GetComponent<WeaponBase>() : nullptr;
    if (!w) {
        SS_LOG_ERROR("spell collector on '{}': the weapon template '{}' has no weapon",
                     GetSceneObject()->Name(), prefab->Name());
        if (go) engine::Object::Destroy(go);
        return nullptr;
    }
    // The weapon learns its owner and spell before OnStartUse runs; Equip subscribes to its bullet
    // count only after both.
    w->Init(damageable.Get(), spell);
    w->OnStartUse();
    return w;
}

void SpellCollector::DestroyWeapon(WeaponBase* w) {
    if (w) engine::Object::Destroy(w->GetSceneObject());
}

void SpellCollector::Equip(const SpellData& spellIn, std::optional<int> index) {
    const SpellData spell = spellIn;  // the caller's record may be the one replaced below
    if (spell.IsActivateSpell()) {
        // Before a one-off spell comes in, the equipped weapon goes back to the start spell of its
        // own element, through a nested Equip.
        if (WeaponBase* w = _selectedWeaponBase.Get(); w && w->AttachedSpell() && _config)
            if (const SpellData* start = _config->FindStartSpell(w->AttachedSpell()->MainType()))
                SetStartSpell(*start);
        if (WeaponBase* old = _activatedSpell.Get()) {
            old->OnBulletCountChange.Remove(this, &SpellCollector::OnActivatedBulletCountChange);
            old->OnEndUse();
            DestroyWeapon(old);
            _activatedSpell.Reset();
        }
        WeaponBase* w = CreateWeapon(spell);
        // A failed creation leaves the slot empty and raises no event, unlike the normal branch
        // below.
        if (!w) return;
        w->OnBulletCountChange.Add(this, &SpellCollector::OnActivatedBulletCountChange);
        _activatedSpell = w;
        OnSetActiveSpell.Invoke(w);
        return;
    }
    if (WeaponBase* old = _selectedWeaponBase.Get()) {
        old->OnEndUse();
        old->OnBulletCountChange.Remove(this, &SpellCollector::OnBulletCountChange);
        DestroyWeapon(old);
        _selectedWeaponBase.Reset();
    }
    _selectedWeaponPrefab.Reset(spell.Data() ? spell.Data()->WeaponBasePrefab() : nullptr);
    _inventSpellIndex = index;
    WeaponBase* w = CreateWeapon(spell);
    if (w) {
        w->OnBulletCountChange.Add(this, &SpellCollector::OnBulletCountChange);
        _selectedWeaponBase = w;
        // While _isUsing is set, a replacement weapon carries on firing without a new OnShot.
        if (_isUsing) w->StartShot();
    }
    // Also raised with null when no weapon could be made, so listeners must accept null.
    OnWeaponChange.Invoke(w);
}

void SpellCollector::SetStartSpell() {
    if (!_config || _config->StartSpells().empty()) return;
    const auto& all = _config->StartSpells();
    SetStartSpell(all[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(all.size())))]);
}

void SpellCollector::SetStartSpell(PickupType pickupType) {
    // Throws as GetStartSpell does for an element without a start spell; the callers in this class
    // ask FindStartSpell first and log instead.
    if (!_config) throw std::runtime_error("базовый спелл для пикапа " + engine::EnumName(pickupType));
    SetStartSpell(_config->GetStartSpell(pickupType));
}

void SpellCollector::SetStartSpell(const SpellData& spell) {
    const SpellData copy = spell;
    // Set before Equip, so that OnWeaponChange listeners already find the new spell in UsingSpell
    // and LocalTear.
    _usingSpell = copy;
    _inventSpellIndex.reset();
    Equip(copy, std::nullopt);
}

void SpellCollector::SelectSpell(const SpellData& spell) {
    // Read only by RemoveSpell, which then reports the loss of the weapon even when told to be
    // silent.
    _isExternalSpell = true;
    Equip(spell, std::nullopt);
}

void SpellCollector::TakePickup(PickupType spell) {
    _spells.push_back(spell);
    OnTakePickup.Invoke(spell);
    if (!_isAutoChangeWeapon) return;
    // The front element decides the weapon, not the new one: with a Water weapon in use and Water
    // at the front, picking up Fire equips a fresh Water weapon.
    if (const SpellData* start = _config ? _config->FindStartSpell(_spells.front()) : nullptr) {
        const SpellData copy = *start;
        _usingSpell = copy;
        if (_selectedWeaponBase) {
            Equip(copy, std::nullopt);
            const SpellDataBase* data = copy.Data();
            // Elements beyond the recipe become synergies: a one-ingredient spell with two
            // collected elements gets the newest one added.
            if (WeaponBase* w = _selectedWeaponBase.Get(); w && data && data->Craft().size() < _spells.size())
                w->AddSynergySpell(spell);
        }
    }
    // Reached without a weapon on the first pickup, since the branch above only replaces an
    // existing one.
    if (!_selectedWeaponBase) {
        if (_config && _config->FindStartSpell(spell))
            SetStartSpell(spell);
        else
            SS_LOG_ERROR("spell collector on '{}': no start spell for {}", GetSceneObject()->Name(),
                         engine::EnumName(spell));
    }
}

void SpellCollector::StartUse() {
    WeaponBase* w = _selectedWeaponBase.Get();
    if (!w || _isUsing) return;
    w->StartShot();
    OnShot.Invoke(true);
    _isUsing = true;
}

void SpellCollector::EndUse() {
    WeaponBase* w = _selectedWeaponBase.Get();
    if (!w || !_isUsing) return;
    w->EndShot();
    OnShot.Invoke(false);
    _isUsing = false;
}

void SpellCollector::InvokeActivatedSpell() {
    if (WeaponBase* w = _activatedSpell.Get()) w->StartShot();
}

void SpellCollector::RemoveActivationSpell() {
    if (WeaponBase* w = _activatedSpell.Get()) {
        w->OnBulletCountChange.Remove(this, &SpellCollector::OnActivatedBulletCountChange);
        DestroyWeapon(w);
    }
    _activatedSpell.Reset();
}

void SpellCollector::OnActivatedBulletCountChange(int value) {
    if (value > 0) return;
    RemoveActivationSpell();
    OnSetActiveSpell.Invoke(nullptr);
}

void SpellCollector::OnBulletCountChange(int value) {
    if (value >= 1) {
        OnWeaponShot.Invoke();
        return;
    }
    // Silent unless exactly one element is left: after Water in a list of Water and Fire, the Fire
    // weapon is announced by Equip, so no null weapon is reported in between. The size is read
    // before RemoveSpell shortens the list.
    RemoveSpell(_spells.size() != 1);
    // The last bullet counts as a shot too, but listeners run when its weapon is already dropped.
    OnWeaponShot.Invoke();
    if (!_spells.empty() && _isAutoChangeWeapon) {
        if (_config && _config->FindStartSpell(_spells.front()))
            SetStartSpell(_spells.front());
        else
            SS_LOG_ERROR("spell collector on '{}': no start spell for {}", GetSceneObject()->Name(),
                         engine::EnumName(_spells.front()));
    }
}

void SpellCollector::RemoveSpell(bool isSilentRemove) {
    WeaponBase* w = _selectedWeaponBase.Get();
    if (!w) return;
    w->OnBulletCountChange.Remove(this, &SpellCollector::OnBulletCountChange);
    DestroyWeapon(w);
    if (_isUsing && !isSilentRemove) OnShot.Invoke(false);
    _usingSpell.reset();
    _selectedWeaponBase.Reset();
    _selectedWeaponPrefab.Reset();
    _inventSpellIndex.reset();
    if (!_spells.empty()) {
        // Copied and erased first, so listeners see the shortened list.
        const PickupType first = _spells.front();
        _spells.erase(_spells.begin());
        OnRemovePickup.Invoke(first);
    }
    if (!isSilentRemove || _isExternalSpell) OnWeaponChange.Invoke(nullptr);
    _isExternalSpell = false;
}

void SpellCollector::RemoveAllSpells() {
    for (PickupType p : _spells) OnRemovePickup.Invoke(p);
    // Cleared before RemoveSpell, which would otherwise report the front element a second time.
    _spells.clear();
    RemoveSpell(false);
}

void SpellCollector::SetIsAutoChangeWeapon(bool on) {
    const bool was = _isAutoChangeWeapon;
    _isAutoChangeWeapon = on;
    if (!on || !was || !_config) return;
    const SpellData* start = nullptr;
    if (_inventSpellIndex.has_value()) {
        if (const WeaponBase* w = _selectedWeaponBase.Get(); w && w->AttachedSpell())
            start = _config->FindStartSpell(w->AttachedSpell()->MainType());
    } else if (!_spells.empty()) {
        start = _config->FindStartSpell(_spells.front());
    }
    if (start) SetStartSpell(*start);
}

int SpellCollector::LocalTear() const {
    if (!_usingSpell || !_usingSpell->Data()) return 0;
    // A crafted ingredient counts as one: three elements against a recipe of one give 2, and fewer
    // elements than ingredients give a negative result.
    return static_cast<int>(_spells.size()) - static_cast<int>(_usingSpell->Data()->Craft().size());
}

}  // namespace game
