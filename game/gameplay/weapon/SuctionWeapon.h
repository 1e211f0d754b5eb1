// The player's suction gun: a suction area that captures entities into a last-in-first-out
// magazine in suck-in mode, and shots of the last stored entity in push-out mode, at most once
// per cooldown. Also its on-model indicators and effects.
//
// Index
//   Weapon                abstract: Shoot(targetPos)
//   SuctionWeapon         Init, SwitchWeaponMode, TryShoot, TrySuckItem, NoAmmo, FillChanged
//   CollisionAreaBase     forwards its trigger's enter/leave to OnEnter / OnExit
//   SuctionArea           the capture sphere placed at the aim point
//   FillIndicator         ten lights on the gun's side
//   DisplayIndicator      the mode display (suck in, push out, next stage)
//   SuctionAnimation      one short animation per stored item
//   ParticleWithCooldown  an effect that plays at most once per cooldown
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/InRange.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/events/EventDisposal.h"

namespace game {

class SuctionEntityBase;
class WeaponConfig;
class SuctionWeapon;
class DisplayIndicator;

class Weapon : public engine::Behaviour {
  public:
    SS_CLASS(Weapon, engine::Behaviour)
    SS_FIELDS()
    virtual void Shoot(engine::Vector3 targetPos) = 0;
};

class CollisionAreaBase : public engine::Behaviour {
  public:
    SS_CLASS(CollisionAreaBase, engine::Behaviour)
    SS_FIELDS()
    virtual void OnEnter(engine::Collider* other) = 0;
    virtual void OnExit(engine::Collider* other) = 0;

  protected:
    void OverlapBegins(engine::Collider* other) override { OnEnter(other); }
    void OverlapEnds(engine::Collider* other) override;
};

class SuctionArea : public CollisionAreaBase {
  public:
    SS_CLASS(SuctionArea, CollisionAreaBase)
    SS_FIELDS(_radius, _visual, _fadeNear, _fadeFar)

    void Init();
    void DoEnable();
    void DoDisable();
    void SetPosition(engine::Vector3 position);
    bool IsOn() const { return _isOn; }
    float Radius() const { return _radius; }
    size_t ItemsInSphere() const { return _itemsInSphere.size(); }

    void OnEnter(engine::Collider* other) override;
    void OnExit(engine::Collider* other) override;

    engine::Event<SuctionEntityBase*> ItemFound;

    engine::InRange<float, 0, 100> _radius = 1.2f;
    engine::Ref<engine::Transform> _visual;
    // The sphere's look fades out as it comes near the camera: gone at `_fadeNear` metres from
    // the lens, whole from `_fadeFar` on (a sphere aimed close would otherwise cover the view).
    engine::InRange<float, 0, 100> _fadeNear = 2.0f;
    engine::InRange<float, 0, 100> _fadeFar = 6.0f;
    // The share of the sphere's own opacity shown now (1 far away, 0 at the lens).
    float LookShown() const { return _lookShown; }

  private:
    void FadeWithNearness();
    engine::Ref<engine::MeshRenderer> _visualRenderer;
    engine::Color _visualColor{1, 1, 1, 1};
    float _lookShown = 1.0f;
    static SuctionEntityBase* EntityOf(engine::Collider* c);
    void Forget(SuctionEntityBase* e);
    engine::Ref<engine::SphereCollider> _sphereCollider;
    std::vector<engine::Ref<SuctionEntityBase>> _itemsInSphere;
    bool _isOn = false;
};

class FillIndicator : public engine::Behaviour {
  public:
    SS_CLASS(FillIndicator, engine::Behaviour)
    SS_FIELDS(_meshIndicators, _onIndicatorMaterials, _offIndicatorMaterial, _maxValue)
    void Init(int max, int value);
    void UpdateIndication(int value);
    // Puts the materials on the lights again (after a skin changed them).
    void Refresh();
    int LitCount() const { return _lit; }

    std::vector<engine::Ref<engine::MeshRenderer>> _meshIndicators;
    std::vector<engine::Ref<engine::Material>> _onIndicatorMaterials;
    engine::Ref<engine::Material> _offIndicatorMaterial;
    int _maxValue = 10;

  private:
    int _lit = 0;
};

struct DisplayConfig : engine::Reflectable {
    SS_CLASS(DisplayConfig, engine::Reflectable)
    SS_FIELDS(_displayMaterial, _indicator)
    engine::Ref<engine::Material> _displayMaterial;
    engine::Ref<engine::SceneObject> _indicator;
};

class SuctionAnimation : public engine::Behaviour {
  public:
    SS_CLASS(SuctionAnimation, engine::Behaviour)
    SS_FIELDS(_transform, _template)
    void Spawn();

    engine::Ref<engine::Transform> _transform;
    engine::Ref<engine::SceneObject> _template;

  protected:
    void WhenCreated() override;
};

class ParticleWithCooldown : public engine::Behaviour {
  public:
    SS_CLASS(ParticleWithCooldown, engine::Behaviour)
    SS_FIELDS(_minCooldown, _maxCooldown, _effect, _isRandom)
    void Play();
    bool InCooldown() const;

    float _minCooldown = 0.1f;
    float _maxCooldown = 0.2f;
    engine::Ref<engine::ParticleSystem> _effect;
    bool _isRandom = false;

  private:
    bool _inCooldown = false;
    double _cooldownEnds = 0;
};

class SuctionWeapon : public Weapon {
  public:
    enum class WeaponMode : int { SuckIn = 0, PushOut = 1 };

    SS_CLASS(SuctionWeapon, Weapon)
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    SuctionWeapon();

    void Init(SuctionArea* suctionArea);
    void SwitchWeaponMode(WeaponMode mode);
    void TryShoot(engine::Vector3 targetPos);
    void TrySuckItem(SuctionEntityBase* entity);
    void Shoot(engine::Vector3 targetPos) override;

    int AmmoCount() const { return static_cast<int>(_items.size()); }
    bool HasItems() const { return !_items.empty(); }
    bool IsCooldown() const;
    WeaponMode Mode = WeaponMode::PushOut;
    // Items flying into the muzzle right now.
    int InFlight() const { return _inFlight; }
    // The magazine, bottom first.
    const std::vector<engine::Ref<SuctionEntityBase>>& Items() const { return _items; }
    engine::Transform* ShotPoint() const { return _shotPoint.Get(); }

    engine::Event<> NoAmmo;
    engine::Event<int> FillChanged;

    engine::Ref<engine::Transform> _shotPoint;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::SceneObject> _suctionEffect;
    engine::Ref<engine::ParticleSystem> _pushOutEffect;
    engine::Ref<FillIndicator> _fillIndicator;
    engine::Ref<SuctionAnimation> _suctionAnimation;
    engine::Ref<DisplayIndicator> _displayIndicator;
    engine::Ref<ParticleWithCooldown> _suckInEffect;

  protected:
    void WhenDestroyed() override;

  private:
    engine::Routine SuctionProcess(engine::Ref<SuctionEntityBase> entity);
    void AddItem(SuctionEntityBase* entity);
    void ResetCooldown() { _isCooldown = false; }
    WeaponConfig* Config() const;

    EventDisposal _disposal;
    engine::Ref<WeaponConfig> _weaponConfig;
    engine::Ref<SuctionArea> _suctionArea;
    bool _isCooldown = false;
    double _cooldownEnds = 0;
    std::vector<engine::Ref<SuctionEntityBase>> _items;  // a stack: the back is the top
    int _shootAnimHash = 0;
    int _inFlight = 0;
    bool _initialised = false;
};

class DisplayIndicator : public engine::Behaviour {
  public:
    SS_CLASS(DisplayIndicator, engine::Behaviour)
    SS_FIELDS(_materialIndex, _meshRenderer, _indicatorsParent, _nextStageConfig, _suckInConfig,
              _pushOutConfig)
    void Init(SuctionWeapon* weapon);
    // Which of the three is shown: 0 suck in, 1 push out, 2 next stage, -1 none yet.
    int Shown() const { return _shown; }

    int _materialIndex = 0;
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    engine::Ref<engine::Transform> _indicatorsParent;
    DisplayConfig _nextStageConfig;
    DisplayConfig _suckInConfig;
    DisplayConfig _pushOutConfig;

  protected:
    void WhenDestroyed() override { _disposal.Dispose(); }

  private:
    void OnModeSwitched(SuctionWeapon::WeaponMode mode);
    void OnNextStage();
    void Show(const DisplayConfig& config, int which);
    EventDisposal _disposal;
    engine::Ref<SuctionWeapon> _weapon;
    int _shown = -1;
};

}  // namespace game

SS_ENUM_NAMES(game::SuctionWeapon::WeaponMode, SuckIn, PushOut)
