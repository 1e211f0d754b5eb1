// Spells: weapons described by data. A spell names its main element, carries the numbers of its
// weapon and the template of the weapon that fires it, and lists what it is crafted from.
//
// Index
//   PickupType                  Water, Fire, Lighting: the elements a collector picks up
//   ISpellCraft                 one crafting ingredient: CraftViaPickup or CraftViaSpell
//   SpellCraft                  a record holding one ingredient (Mode); GetBasicElements
//   StatBase and its kinds      WaterStat, SteamStat, MeteorStats, LightingStat
//   SpellDataBase               crafting list and weapon template; TypedSpellData<T> adds stats
//   SimpleSpellData ...         the data kinds of the weapon kinds
//   SpellData                   name, icon, main element, data, ammunition and one-off flags
//   SpellsConfig                the start spells and the crafted spells; GetStartSpell
//   SpellProblems               what is wrong with a spell's numbers (checked at load)
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/UiBatch.h"
#include "game/combat/NonNegative.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

enum class PickupType { Water = 0, Fire = 1, Lighting = 2 };

class SpellsConfig;

// --- Crafting ingredients ----------------------------------------------------------------------
class ISpellCraft : public engine::Reflectable {
  public:
    SS_CLASS(ISpellCraft, engine::Reflectable)
    SS_FIELDS()
};

class CraftViaPickup : public ISpellCraft {
  public:
    SS_CLASS(CraftViaPickup, ISpellCraft)
    SS_FIELDS(PickupType)
    ::game::PickupType PickupType = ::game::PickupType::Water;
};

class CraftViaSpell : public ISpellCraft {
  public:
    SS_CLASS(CraftViaSpell, ISpellCraft)
    SS_FIELDS(SpellIndex)
    int SpellIndex = 0;  // into SpellsConfig.Spells
};

class SpellCraft : public engine::Reflectable {
  public:
    SS_CLASS(SpellCraft, engine::Reflectable)
    SS_FIELDS(_mode)

    const ISpellCraft* Mode() const { return _mode.Get(); }
    void SetMode(engine::Poly<ISpellCraft> mode) { _mode = std::move(mode); }

    // The elements this ingredient comes down to, spells unfolded in order. A crafting list that
    // leads back to itself or past the list is refused when the configuration loads; here it
    // only ends the unfolding.
    std::vector<PickupType> GetBasicElements() const;
    std::vector<PickupType> GetBasicElements(const SpellsConfig* config) const;

  private:
    engine::Poly<ISpellCraft> _mode;
};

// --- Weapon numbers ------------------------------------------------------------------------------
class StatBase : public engine::Reflectable {
  public:
    SS_CLASS(StatBase, engine::Reflectable)
    SS_FIELDS(_damage, _ragdollVelocity, _cameraShakePowerMinMax, _cameraShakeDuration, _scaleMultiplay,
              _shotDelayInMiliSecond, _shotSpeed, _distance, _cubicDistanceOffset, _cubicDistance,
              _bulletCount)

    int Damage() const { return _damage; }
    float RagdollVelocity() const { return _ragdollVelocity; }
    engine::Vector2 CameraShakePowerMinMax() const { return _cameraShakePowerMinMax; }
    float CameraShakeDuration() const { return _cameraShakeDuration; }
    float ScaleMultiplay() const { return _scaleMultiplay; }
    float ShotDelay() const { return static_cast<float>(_shotDelayInMiliSecond) / 1000.0f; }
    float ShotSpeed() const { return _shotSpeed; }
    float CircularDistance() const { return _distance; }
    // Width and depth of the box around the weapon in which it aims and its projectiles live.
    engine::Vector2 Distance() const { return _cubicDistance; }
    engine::Vector2 CubicDistanceOffset() const { return _cubicDistanceOffset; }
    int BulletCount() const { return _bulletCount; }

    // Code-built spells and tests.
    void SetDamage(int v) { _damage = v; }
    void SetRagdollVelocity(float v) { _ragdollVelocity = v; }
    void SetScaleMultiplay(float v) { _scaleMultiplay = v; }
    void SetShotDelay(float seconds) { _shotDelayInMiliSecond = static_cast<int>(seconds * 1000.0f + 0.5f); }
    void SetShotSpeed(float v) { _shotSpeed = v; }
    void SetCircularDistance(float v) { _distance = v; }
    void SetDistance(engine::Vector2 v) { _cubicDistance = v; }
    void SetBulletCount(int v) { _bulletCount = v; }

  private:
    NonNegative<int> _damage{0};
    NonNegative<float> _ragdollVelocity{0};
    engine::Vector2 _cameraShakePowerMinMax{0};
    NonNegative<float> _cameraShakeDuration{0};
    NonNegative<float> _scaleMultiplay{1};
    NonNegative<int> _shotDelayInMiliSecond{0};
    NonNegative<float> _shotSpeed{0};
    NonNegative<float> _distance{10};
    engine::Vector2 _cubicDistanceOffset{0, 2.5f};
    engine::Vector2 _cubicDistance{0};
    NonNegative<int> _bulletCount{0};
};

class WaterStat : public StatBase {
  public:
    SS_CLASS(WaterStat, StatBase)
    SS_FIELDS(_punchForce)
    float PunchForce() const { return _punchForce; }
    void SetPunchForce(float v) { _punchForce = v; }

  private:
    NonNegative<float> _punchForce{0};
};

class SteamStat : public WaterStat {
  public:
    SS_CLASS(SteamStat, WaterStat)
    SS_FIELDS(_lifetimeInMilisecond)
    float Lifetime() const { return static_cast<float>(_lifetimeInMilisecond) / 1000.0f; }
    void SetLifetime(float seconds) { _lifetimeInMilisecond = static_cast<int>(seconds * 1000.0f + 0.5f); }

  private:
    NonNegative<int> _lifetimeInMilisecond{0};
};

class MeteorStats : public StatBase {
  public:
    SS_CLASS(MeteorStats, StatBase)
    SS_FIELDS(_aoe, _angle, _destoyYPos)
    float Aoe() const { return _aoe; }
    float Angle() const { return _angle; }
    float DestroyYPos() const { return _destoyYPos; }
    void SetAoe(float v) { _aoe = v; }
    void SetAngle(float v) { _angle = v; }
    void SetDestroyYPos(float v) { _destoyYPos = v; }

  private:
    NonNegative<float> _aoe{0};
    float _angle = 45;
    float _destoyYPos = 0;
};

class LightingStat : public StatBase {
  public:
    SS_CLASS(LightingStat, StatBase)
    SS_FIELDS(_ricochetCount)
    int RicochetCount() const { return _ricochetCount; }
    void SetRicochetCount(int v) { _ricochetCount = v; }

  private:
    NonNegative<int> _ricochetCount{0};
};

// --- Spell data ----------------------------------------------------------------------------------
class SpellDataBase : public engine::Reflectable {
  public:
    SS_CLASS(SpellDataBase, engine::Reflectable)
    SS_FIELDS(_craft, _weaponBasePrefab)

    const std::vector<SpellCraft>& Craft() const { return _craft; }
    std::vector<SpellCraft>& MutableCraft() { return _craft; }
    // The template whose root carries the weapon component.
    engine::SceneObject* WeaponBasePrefab() const { return _weaponBasePrefab.Get(); }
    void SetWeaponBasePrefab(engine::SceneObject* prefab) { _weaponBasePrefab.Reset(prefab); }
    // The numbers of the weapon, whatever their kind.
    virtual const StatBase& BaseStats() const = 0;

  protected:
    SpellDataBase() = default;

  private:
    std::vector<SpellCraft> _craft;
    engine::Ref<engine::SceneObject> _weaponBasePrefab;
};

// Spell data with stats of kind T (C++ cannot give a class and a class template one name).
template <class T>
class TypedSpellData : public SpellDataBase {
  public:
    SS_CLASS(TypedSpellData, SpellDataBase)
    SS_FIELDS(_stats)
    const T& Stats() const { return _stats; }
    T& MutableStats() { return _stats; }
    const StatBase& BaseStats() const override { return _stats; }

  protected:
    TypedSpellData() = default;

  private:
    T _stats;
};

class SimpleSpellData : public TypedSpellData<StatBase> {
  public:
    SS_CLASS(SimpleSpellData, TypedSpellData<StatBase>)
    SS_FIELDS()
};

class WaterData : public TypedSpellData<WaterStat> {
  public:
    SS_CLASS(WaterData, TypedSpellData<WaterStat>)
    SS_FIELDS()
};

class WaterCascadeData : public WaterData {
  public:
    SS_CLASS(WaterCascadeData, WaterData)
    SS_FIELDS()
};

class SteamData : public TypedSpellData<SteamStat> {
  public:
    SS_CLASS(SteamData, TypedSpellData<SteamStat>)
    SS_FIELDS(_disposeTime)
    float DisposeTime() const { return _disposeTime; }
    void SetDisposeTime(float s) { _disposeTime = s; }

  private:
    NonNegative<float> _disposeTime{0};
};

class MeteorData : public TypedSpellData<MeteorStats> {
  public:
    SS_CLASS(MeteorData, TypedSpellData<MeteorStats>)
    SS_FIELDS()
};

class LightingData : public TypedSpellData<LightingStat> {
  public:
    SS_CLASS(LightingData, TypedSpellData<LightingStat>)
    SS_FIELDS(_maxDistanceToRicochet)
    float MAXDistanceToRicochet() const { return _maxDistanceToRicochet; }
    void SetMAXDistanceToRicochet(float v) { _maxDistanceToRicochet = v; }

  private:
    NonNegative<float> _maxDistanceToRicochet{0};
};

class LightingAirStrikeData : public TypedSpellData<StatBase> {
  public:
    SS_CLASS(LightingAirStrikeData, TypedSpellData<StatBase>)
    SS_FIELDS(_shotLifetimeInMiliseconds, _shotsCount)
    float ShotLifetime() const { return static_cast<float>(_shotLifetimeInMiliseconds) / 1000.0f; }
    int ShotsCount() const { return _shotsCount; }
    void SetShotLifetime(float s) { _shotLifetimeInMiliseconds = static_cast<int>(s * 1000.0f + 0.5f); }
    void SetShotsCount(int n) { _shotsCount = n; }

  private:
    NonNegative<int> _shotLifetimeInMiliseconds{0};
    NonNegative<int> _shotsCount{0};
};

class LaserData : public TypedSpellData<StatBase> {
  public:
    SS_CLASS(LaserData, TypedSpellData<StatBase>)
    SS_FIELDS()
};

class CirculImpulsData : public TypedSpellData<StatBase> {
  public:
    SS_CLASS(CirculImpulsData, TypedSpellData<StatBase>)
    SS_FIELDS(_sizeMultiplyOverLifetime)
    const engine::AnimationCurve& SizeMultiplyOverLifetime() const { return _sizeMultiplyOverLifetime; }
    void SetSizeMultiplyOverLifetime(engine::AnimationCurve c) { _sizeMultiplyOverLifetime = std::move(c); }

  private:
    engine::AnimationCurve _sizeMultiplyOverLifetime;
};

// --- The spell record ----------------------------------------------------------------------------
class SpellData : public engine::Reflectable {
  public:
    SS_CLASS(SpellData, engine::Reflectable)
    SS_FIELDS(name, _icon, _mainType, _spellData, _isInfinityAmmo, _isActivateSpell)

    const std::string& Name() const { return name; }
    engine::Texture* Icon() const { return _icon.Get(); }
    PickupType MainType() const { return _mainType; }
    const SpellDataBase* Data() const { return _spellData.Get(); }
    SpellDataBase* MutableData() { return _spellData.Get(); }
    bool IsInfinityAmmo() const { return _isInfinityAmmo; }
    bool IsActivateSpell() const { return _isActivateSpell; }

    // Code-built spells and tests.
    void SetName(std::string n) { name = std::move(n); }
    void SetMainType(PickupType t) { _mainType = t; }
    void SetData(engine::Poly<SpellDataBase> data) { _spellData = std::move(data); }
    void SetIsInfinityAmmo(bool on) { _isInfinityAmmo = on; }
    void SetIsActivateSpell(bool on) { _isActivateSpell = on; }

    std::string name;

  private:
    engine::Ref<engine::Texture> _icon;
    PickupType _mainType = PickupType::Water;
    engine::Poly<SpellDataBase> _spellData;
    bool _isInfinityAmmo = false;
    bool _isActivateSpell = false;
};

// A spell's numbers that cannot work, each as (JSON pointer below the spell, problem): a firing
// box of negative size, a finite spell that fires nothing, a shot speed of 0 that never arrives.
std::vector<std::pair<std::string, std::string>> SpellProblems(const SpellData& spell);

class SpellsConfig : public ObjectConfig<SpellsConfig> {
  public:
    SS_CLASS(SpellsConfig, ObjectConfig<SpellsConfig>)
    SS_FIELDS(_startSpells, _spells, _spellWithOutStart, _isInitStartSpell)

    const std::vector<SpellData>& StartSpells() const { return _startSpells; }
    const std::vector<SpellData>& Spells() const { return _spells; }
    std::vector<SpellData>& MutableStartSpells() { return _startSpells; }
    std::vector<SpellData>& MutableSpells() { return _spells; }

    // The first start spell of that element; throws std::runtime_error
    // ("базовый спелл для пикапа <element>") when there is none.
    const SpellData& GetStartSpell(PickupType mainType) const;
    const SpellData* FindStartSpell(PickupType mainType) const;

    // What is wrong with the crafting lists (a spell index past the list, a spell crafted from
    // itself through others) and the spells' numbers: (JSON pointer, problem), empty when sound.
    std::vector<std::pair<std::string, std::string>> Problems() const;
    // Refuses a configuration with problems (AssetError naming the file, the field and why).
    void OnLoaded() override;

  private:
    std::vector<SpellData> _startSpells;
    std::vector<SpellData> _spells;
    std::vector<SpellData> _spellWithOutStart;
    bool _isInitStartSpell = false;
};

}  // namespace game

SS_ENUM_NAMES(game::PickupType, Water, Fire, Lighting)
