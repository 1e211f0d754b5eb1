// Spell weapons and their projectiles. A weapon belongs to an owner's Damageable; while it fires
// it aims at the nearest living opponent inside its firing box and emits one projectile per shot
// delay, counting its ammunition down. A projectile flies, and on touching a damageable of
// another team deals the weapon's damage with a repulsion and plays its hit effect.
//
// Index
//   SpellObjectPool             pools of projectiles and hit effects, emptied when a level is cleared
//   WeaponBase                  owner, spell, ammunition ("Shot" on every change), StartShot / EndShot
//   ProjectileBase              team, stats, flight box, trigger contact by the team rule
//   ProjectileEmitWeapon<T, U>  reload, the nearest opponent in the box, Shot, OnEmitBullet
//   SimpleProjectileWeapon, SimpleProjectile   the plain pair: fly straight, hit once
//   DestroyObjectOverTime       ends an object (a pooled one goes back) after a time
//
// A weapon never fires while its owner is dead or out of the team registry (a dead or sucked-in
// enemy), with its ammunition at 0 (unless it is infinite), or at a target straight above or
// below it (no horizontal direction to fly in).
#pragma once

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Damageable.h"
#include "game/combat/NonNegative.h"
#include "game/combat/SpellData.h"
#include "game/core/config/ObjectPool.h"
#include "game/core/events/EventDisposal.h"

namespace game {

// --- Pools ---------------------------------------------------------------------------------------
// Projectiles and hit effects are made once per template and reused: an object taken from its
// pool stands at the scene root; given back, it waits inactive under the pool's idle folder. When
// a level is cleared every object still out is given back, so none outlives its level.
class SpellObjectPool : public engine::Behaviour {
  public:
    SS_CLASS(SpellObjectPool, engine::Behaviour)
    SS_FIELDS()

    // An active instance of `original` at the given pose (its pool is made on first use).
    static engine::SceneObject* Take(const engine::SceneObject* original, engine::Vector3 position,
                                     engine::Quaternion rotation);
    // An active instance of `original` as a child of `parent`, at the template's own local pose
    // (what instantiating it under `parent` gives).
    static engine::SceneObject* TakeUnder(const engine::SceneObject* original, engine::Transform* parent);
    // Back to its pool; an object not taken from a pool is destroyed instead.
    static void Release(engine::SceneObject* object);
    // Gives back every object still out (the level is cleared).
    static void ReleaseAll();
    // Objects out of the pools now.
    static int InUse();
    // Makes `count` idle instances of `original` in advance.
    static void Preload(const engine::SceneObject* original, int count);

  protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    void OnClear() { ReleaseAll(); }
    EventDisposal _disposal;
};

// --- Weapons -------------------------------------------------------------------------------------
class WeaponBase : public engine::Behaviour {
  public:
    SS_CLASS(WeaponBase, engine::Behaviour)
    SS_FIELDS()

    // The weapon's numbers; throws std::logic_error when its spell's data is not of its kind.
    virtual const StatBase& BaseStats() const = 0;
    // The ammunition it starts with.
    virtual int SetStartBulletCount() const = 0;
    virtual void OnStartUse_Internal() {}
    virtual void OnEndUse() {}
    virtual void AddSynergySpell(PickupType type) { (void)type; }
    virtual void OnStartShot() = 0;
    virtual void OnEndShot() = 0;

    void Init(Damageable* ownedDamageable, const SpellData& attahcedSpell);
    void OnStartUse();
    void StartShot();
    void EndShot();

    int BulletCount() const { return _bulletCount; }
    // Plays "Shot" once the count was set up; with infinite ammunition nothing else happens,
    // otherwise OnBulletCountChange is raised with v and v is stored.
    void SetBulletCount(int v);
    Damageable* AttachedDamageable() const { return _onwerDamage.Get(); }
    const SpellData* AttachedSpell() const { return _attachedSpell.get(); }
    const std::shared_ptr<const SpellData>& SharedSpell() const { return _attachedSpell; }
    Damageable::Team CurrentTeam() const;
    bool IsShot() const { return _isShot; }
    bool IsInitBulletCount() const { return _isInitBulletCount; }
    bool InfiniteAmmo() const { return _attachedSpell && _attachedSpell->IsInfinityAmmo(); }
    // Ammunition left to fire (always with infinite ammunition).
    bool HasAmmo() const { return InfiniteAmmo() || _bulletCount > 0; }
    // The owner can fight: present, alive and in the team registry.
    bool OwnerFights() const;
    void InvokeShotEvent() { OnShot.Invoke(); }

    // For an owner that times the shots itself (a caster's visible wind-up): the weapon then
    // fires only when asked. A weapon without such control keeps firing on its own.
    virtual bool SupportsTimedShots() const { return false; }
    virtual void SetTimedShots(bool on) { (void)on; }
    // A shot would leave now: ready to fire and an opponent in reach.
    virtual bool ShotReady() const { return false; }
    virtual void FireTimedShot() {}
    // The opponent it would fire at now, or null.
    virtual Damageable* CurrentTarget() const { return nullptr; }

    engine::Event<int> OnBulletCountChange;
    engine::Event<> OnShot;

    bool UseCustomTearLevel = false;
    int CustomTearLevel = 0;

  protected:
    // The spell's data as kind D, or throws naming the weapon and the kind it needs.
    template <class D>
    const D& DataAs() const {
        const SpellDataBase* data = _attachedSpell ? _attachedSpell->Data() : nullptr;
        if (const auto* d = dynamic_cast<const D*>(data)) return *d;
        throw std::logic_error(std::string(GetClass().name) + ": the spell's data is not " +
                               D::StaticTypeName());
    }

  private:
    int _bulletCount = 0;
    engine::Ref<Damageable> _onwerDamage;
    std::shared_ptr<const SpellData> _attachedSpell;
    bool _isInitBulletCount = false;
    bool _isShot = false;
};

// --- Projectiles ---------------------------------------------------------------------------------
class ProjectileBase : public engine::Behaviour {
  public:
    SS_CLASS(ProjectileBase, engine::Behaviour)
    SS_FIELDS(Team)

    virtual void OnInitBase() {}
    // Moves one physics step; returns the distance covered in it.
    virtual float MoveTick(float dt, float speed) = 0;
    virtual void OnEnterToTarget(Damageable* damageable) = 0;

    void InitBase(Damageable::Team team, const StatBase& stat, std::shared_ptr<const SpellData> spell,
                  engine::Transform* target);
    const StatBase& Stat() const { return *_stat; }
    engine::Transform* Target() const { return _target.Get(); }
    const SpellDataBase* SpellData() const { return _spell ? _spell->Data() : nullptr; }
    float CoveredDistance() const { return _coveredDistance; }
    float CoverDistanceNormal() const;
    engine::Vector3 StartPos() const { return _startPos; }
    // The flight ends: the hit effect plays once and the projectile goes back to its pool at the
    // next physics step (never inside a contact). Later contacts are ignored.
    void Dispose();
    bool IsDisposed() const { return _disposed; }
    // Taken out of the air by the suction gun: no damage, the flight just ends.
    void Absorb() { Dispose(); }

    Damageable::Team Team = Damageable::Team::Enemy;

  protected:
    void WhenCreated() override;
    void WhenEnabled() override;
    void EachPhysicsStep() override;
    void OverlapBegins(engine::Collider* other) override;
    // Played once when the flight ends.
    virtual void PlayHitEffect() {}
    // Outside the box of the stats' Distance around the start point.
    bool OutOfBox(engine::Vector3 p) const;

    engine::Ref<engine::Rigidbody> _rb;
    engine::Vector3 _position{0};  // where the projectile is (the body follows at the step)

  private:
    // Points into the spell it holds, so it stays valid after the weapon is gone.
    const StatBase* _stat = &kNoStat;
    engine::Ref<engine::Transform> _target;
    std::shared_ptr<const game::SpellData> _spell;
    float _coveredDistance = 0;
    engine::Vector3 _startPos{0};
    bool _disposed = false;
    bool _initialised = false;
    static inline const StatBase kNoStat{};
};

// A weapon that emits projectiles of type TBullet with stats of type TStat.
template <class TBullet, class TStat>
class ProjectileEmitWeapon : public WeaponBase {
  public:
    SS_CLASS(ProjectileEmitWeapon, WeaponBase)
    SS_FIELDS(_prefab, _isAutoShot)

    virtual const TStat& Stat() const = 0;
    const StatBase& BaseStats() const override { return Stat(); }
    int SetStartBulletCount() const override { return Stat().BulletCount(); }
    void OnStartShot() override {}
    void OnEndShot() override {}

    // Emits one projectile along the horizontal `direction` (x, z) at `target`.
    virtual void Shot(engine::Vector2 direction, engine::Transform* target) {
        const TBullet* prefab = _prefab.Get();
        if (!prefab) return;
        const engine::Vector3 at = GetTransform()->Position();
        engine::SceneObject* go =
            SpellObjectPool::Take(prefab->GetSceneObject(), at, engine::Quaternion(1, 0, 0, 0));
        TBullet* p = go ? go->GetComponent<TBullet>() : nullptr;
        if (!p) return;
        _dir = engine::Vector3(direction.x, 0, direction.y);
        // A reused projectile starts from its template's scale, not from its last flight's.
        go->GetTransform()->SetLocalScale(prefab->GetTransform()->LocalScale() * Stat().ScaleMultiplay());
        go->GetTransform()->SetRotation(engine::Quat::LookRotation(_dir));
        p->InitBase(CurrentTeam(), Stat(), SharedSpell(), target);
        OnEmitBullet(p);
        SetBulletCount(BulletCount() - 1);
    }
    virtual void OnEmitBullet(TBullet* bullet) { (void)bullet; }

    // Starts the reload and shoots when it may (what each physics step does while IsAutoShot).
    void RequestShot() {
        if (!CanShot() || _isReloading) return;
        StartReload();
        Shot();
    }
    // Shoots at the nearest living opponent inside the box; nothing when there is none.
    void Shot() {
        engine::Vector2 dir;
        Damageable* target = FindTarget(&dir);
        if (!target) return;
        Shot(dir, target->GetTransform());
        InvokeShotEvent();
    }
    // The nearest living opponent inside the box with a horizontal direction to it (unit, x/z).
    Damageable* FindTarget(engine::Vector2* direction = nullptr) const {
        if (!OwnerFights()) return nullptr;
        const std::vector<Damageable*>* all = Damageable::GetAllEnemysOfTeam(CurrentTeam());
        if (!all) return nullptr;
        const engine::Vector3 me = GetTransform()->Position();
        const engine::Vector3 half = BoxHalfSize();
        Damageable* best = nullptr;
        float bestDistance = 0;
        engine::Vector2 bestDir(0);
        for (Damageable* d : *all) {
            if (!d || !d->IsAlive()) continue;
            const engine::Vector3 to = d->GetTransform()->Position() - me;
            if (std::abs(to.x) > half.x || std::abs(to.y) > half.y || std::abs(to.z) > half.z) continue;
            const float flat = std::sqrt(to.x * to.x + to.z * to.z);
            // Straight above or below: no way to fly there.
            if (flat < 1e-4f) continue;
            const float distance = glm::length(to);
            if (!best || distance < bestDistance) {
                best = d;
                bestDistance = distance;
                bestDir = engine::Vector2(to.x / flat, to.z / flat);
            }
        }
        if (direction) *direction = bestDir;
        return best;
    }

    bool SupportsTimedShots() const override { return true; }
    void SetTimedShots(bool on) override { _isAutoShot = !on; }
    bool ShotReady() const override { return CanShot() && FindTarget(); }
    void FireTimedShot() override { RequestShot(); }
    Damageable* CurrentTarget() const override { return FindTarget(); }

    // Not reloading, firing held and ammunition left.
    bool CanShot() const { return !_isReloading && IsShot() && HasAmmo(); }
    bool IsReloading() const { return _isReloading; }
    TBullet* Prefab() const { return _prefab.Get(); }
    void SetPrefab(TBullet* prefab) { _prefab.Reset(prefab); }
    // The firing box: centred on the weapon, Distance wide and deep, 100 m high.
    engine::Vector3 Bound() const { return BoxHalfSize() * 2.0f; }
    bool IsAutoShot() const { return _isAutoShot; }
    void SetIsAutoShot(bool on) { _isAutoShot = on; }
    engine::Vector3 LastDirection() const { return _dir; }

  protected:
    void OnStartUse_Internal() override { StartReload(); }
    void EachPhysicsStep() override {
        if (_isReloading && engine::Time::TimeSinceStart() >= _reloadEndsAt) _isReloading = false;
        if (_isAutoShot) RequestShot();
    }
    // The reload is a deadline checked each physics step rather than a routine: a shot then
    // costs no allocation.
    void StartReload() {
        _isReloading = true;
        _reloadEndsAt = engine::Time::TimeSinceStart() + Stat().ShotDelay();
    }
    engine::Vector3 BoxHalfSize() const {
        const engine::Vector2 d = BaseStats().Distance();
        return engine::Vector3(d.x * 0.5f, 50.0f, d.y * 0.5f);
    }

    engine::Ref<TBullet> _prefab;
    bool _isReloading = false;
    double _reloadEndsAt = 0;
    bool _isAutoShot = true;
    engine::Vector3 _dir{0};
};

class SimpleProjectile : public ProjectileBase {
  public:
    SS_CLASS(SimpleProjectile, ProjectileBase)
    SS_FIELDS(_hitPrefab, _damage, _isDamageOrHeal)

    void Init(int value, bool isDamageOrHeal) {
        _damage = value;
        _isDamageOrHeal = isDamageOrHeal;
    }
    engine::SceneObject* HitPrefab() const { return _hitPrefab.Get(); }
    void SetHitPrefab(engine::SceneObject* p) { _hitPrefab.Reset(p); }
    int DamageValue() const { return _damage; }

    float MoveTick(float dt, float speed) override;
    void OnEnterToTarget(Damageable* damageable) override;
    virtual void DealDamage(Damageable* damageable);

  protected:
    void PlayHitEffect() override;

    engine::Ref<engine::SceneObject> _hitPrefab;
    int _damage = 0;
    bool _isDamageOrHeal = true;
};

class SimpleProjectileWeapon : public ProjectileEmitWeapon<SimpleProjectile, StatBase> {
  public:
    SS_CLASS(SimpleProjectileWeapon, ProjectileEmitWeapon<SimpleProjectile, StatBase>)
    SS_FIELDS()
    const StatBase& Stat() const override { return DataAs<SimpleSpellData>().Stats(); }
    void OnEmitBullet(SimpleProjectile* bullet) override { bullet->Init(Stat().Damage(), true); }
};

class DestroyObjectOverTime : public engine::Behaviour {
  public:
    SS_CLASS(DestroyObjectOverTime, engine::Behaviour)
    SS_FIELDS(_time)

  protected:
    // Counted from each time it is switched on, so a pooled object lives its time on every use.
    void WhenEnabled() override;
    void EachFrame() override;

  private:
    NonNegative<float> _time{1};
    double _endsAt = 0;
};

}  // namespace game
