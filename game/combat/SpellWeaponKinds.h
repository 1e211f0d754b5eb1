// The other spell weapons, each told by what differs from the simple pair (SpellWeapon.h).
//
// Index
//   WaterWeapon / WaterProjectile                 simple damage, then a horizontal punch
//   SteamProjectileWeapon / SteamProjectile       a cloud in place that keeps hitting, then goes
//   WaterCascadeWeapon                            child weapons fired around the compass at once
//   MeteorWeapon / MeteorProjectile               a lob at an angle, area damage where it lands
//   LightingWeapon / LightingProjectile           ricochets to the next nearest opponent
//   LightingAirStrikeWeapon / LightingAirStrikeProjectile   timed strikes around the weapon
//   LaserWeapon                                   a ray that hurts the first damageable it meets
//   CirculImpulsWeapon / CirculImpulsProjectile   a pulse that grows by a curve where it stands
#pragma once

#include <vector>

#include "engine/render/LineRenderer.h"
#include "game/combat/SpellWeapon.h"

namespace game {

class WaterProjectile : public SimpleProjectile {
  public:
    SS_CLASS(WaterProjectile, SimpleProjectile)
    SS_FIELDS()
    void SetWaterStat(const WaterStat* stat) { _waterStat = stat; }
    void DealDamage(Damageable* damageable) override;

  protected:
    const WaterStat* _waterStat = nullptr;  // inside the spell the projectile holds
};

class WaterWeapon : public ProjectileEmitWeapon<WaterProjectile, WaterStat> {
  public:
    SS_CLASS(WaterWeapon, ProjectileEmitWeapon<WaterProjectile, WaterStat>)
    SS_FIELDS()
    const WaterStat& Stat() const override { return DataAs<WaterData>().Stats(); }
    void OnEmitBullet(WaterProjectile* bullet) override {
        bullet->Init(Stat().Damage(), true);
        bullet->SetWaterStat(&Stat());
    }
};

class SteamProjectile : public WaterProjectile {
  public:
    SS_CLASS(SteamProjectile, WaterProjectile)
    SS_FIELDS()
    void SetDisposeTime(float s) { _disposeTime = s; }
    float MoveTick(float dt, float speed) override;
    void OnEnterToTarget(Damageable* damageable) override;

  protected:
    void OnInitBase() override { _disposeAt = -1; }
    void EachPhysicsStep() override;

  private:
    float _disposeTime = 0;
    double _disposeAt = -1;
};

class SteamProjectileWeapon : public ProjectileEmitWeapon<SteamProjectile, SteamStat> {
  public:
    SS_CLASS(SteamProjectileWeapon, ProjectileEmitWeapon<SteamProjectile, SteamStat>)
    SS_FIELDS()
    const SteamStat& Stat() const override { return DataAs<SteamData>().Stats(); }
    void OnEmitBullet(SteamProjectile* bullet) override {
        bullet->Init(Stat().Damage(), true);
        bullet->SetWaterStat(&Stat());
        bullet->SetDisposeTime(DataAs<SteamData>().DisposeTime());
    }
};

class WaterCascadeWeapon : public WaterWeapon {
  public:
    SS_CLASS(WaterCascadeWeapon, WaterWeapon)
    SS_FIELDS(weapons, _waterSpell)
    void Shot(engine::Vector2 direction, engine::Transform* target) override;

    std::vector<engine::Ref<SimpleProjectileWeapon>> weapons;
    engine::Ref<engine::SceneObject> _waterSpell;  // not read

  protected:
    void OnStartUse_Internal() override;
};

class MeteorProjectile : public SimpleProjectile {
  public:
    SS_CLASS(MeteorProjectile, SimpleProjectile)
    SS_FIELDS()
    void SetMeteorStat(const MeteorStats* stat) { _meteorStat = stat; }
    // Starts the lob from where it is towards `aim` at the stats' angle.
    void Launch(engine::Vector3 aim);
    engine::Vector3 Velocity() const { return _velocity; }
    float MoveTick(float dt, float speed) override;
    void OnEnterToTarget(Damageable* damageable) override { (void)damageable; }

    // The launch velocity from p to q at angle `degrees` under gravity g; false when no lob at
    // that angle reaches q (the aim point is too high for it).
    static bool LaunchVelocity(engine::Vector3 p, engine::Vector3 q, float degrees, float g,
                               engine::Vector3& velocity);

  protected:
    void PlayHitEffect() override;

  private:
    void Land();
    const MeteorStats* _meteorStat = nullptr;
    engine::Vector3 _velocity{0};
};

class MeteorWeapon : public ProjectileEmitWeapon<MeteorProjectile, MeteorStats> {
  public:
    SS_CLASS(MeteorWeapon, ProjectileEmitWeapon<MeteorProjectile, MeteorStats>)
    SS_FIELDS()
    const MeteorStats& Stat() const override { return DataAs<MeteorData>().Stats(); }
    void OnEmitBullet(MeteorProjectile* bullet) override;
};

class LightingProjectile : public SimpleProjectile {
  public:
    SS_CLASS(LightingProjectile, SimpleProjectile)
    SS_FIELDS()
    void SetRicochet(int count, float maxDistance) {
        _ricochetCount = count;
        _maxDistance = maxDistance;
    }
    int RicochetCount() const { return _ricochetCount; }
    void OnEnterToTarget(Damageable* damageable) override;

  protected:
    void OnInitBase() override { _hit.clear(); }

  private:
    int _ricochetCount = 0;
    float _maxDistance = 0;
    std::vector<engine::Ref<Damageable>> _hit;
};

class LightingWeapon : public ProjectileEmitWeapon<LightingProjectile, LightingStat> {
  public:
    SS_CLASS(LightingWeapon, ProjectileEmitWeapon<LightingProjectile, LightingStat>)
    SS_FIELDS()
    const LightingStat& Stat() const override { return DataAs<LightingData>().Stats(); }
    void OnEmitBullet(LightingProjectile* bullet) override {
        bullet->Init(Stat().Damage(), true);
        bullet->SetRicochet(Stat().RicochetCount(), DataAs<LightingData>().MAXDistanceToRicochet());
    }
};

class LightingAirStrikeProjectile : public engine::Behaviour {
  public:
    SS_CLASS(LightingAirStrikeProjectile, engine::Behaviour)
    SS_FIELDS(Team)
    int Damage = 0;
    float Lifetime = 0;
    Damageable::Team Team = Damageable::Team::Player;

  protected:
    void WhenEnabled() override { _endsAt = -1; }
    void EachFrame() override;
    void OverlapBegins(engine::Collider* other) override;

  private:
    double _endsAt = -1;
};

class LightingAirStrikeWeapon : public WeaponBase {
  public:
    SS_CLASS(LightingAirStrikeWeapon, WeaponBase)
    SS_FIELDS(_projectile)
    const StatBase& BaseStats() const override { return DataAs<LightingAirStrikeData>().Stats(); }
    int SetStartBulletCount() const override { return 1; }
    void OnStartShot() override;
    void OnEndShot() override;
    int RemainingStrikes() const { return _remaining; }
    void SetProjectile(LightingAirStrikeProjectile* p) { _projectile.Reset(p); }

  protected:
    void OnStartUse_Internal() override;
    void WhenDestroyed() override;

  private:
    engine::Routine Strikes();
    void OnCountChanged(int value);
    engine::Ref<LightingAirStrikeProjectile> _projectile;
    int _remaining = 0;
    bool _subscribed = false;
    engine::RoutineHandle _routine;
};

class LaserWeapon : public WeaponBase {
  public:
    SS_CLASS(LaserWeapon, WeaponBase)
    SS_FIELDS(_laserObj, _isMirrorLaser, _endPointOffset, _lineRenderers, _endPoint, _direction)
    const StatBase& BaseStats() const override { return DataAs<LaserData>().Stats(); }
    int SetStartBulletCount() const override { return BaseStats().BulletCount(); }
    void OnStartShot() override;
    void OnEndShot() override;
    // One ray along the direction: the first damageable hit takes the damage; a bullet is spent.
    void ThrowDamage();
    void UpdateLaserSettings(float distance);
    void SetDirection(engine::Vector3 d) { _direction = d; }

  protected:
    void OnStartUse_Internal() override;
    void EachFrame() override;

  private:
    engine::Routine Firing();
    engine::Ref<engine::SceneObject> _laserObj;
    bool _isMirrorLaser = false;
    float _endPointOffset = 0;
    std::vector<engine::Ref<engine::LineRenderer>> _lineRenderers;
    engine::Ref<engine::Transform> _endPoint;
    engine::Vector3 _direction{0, 0, 1};
};

class CirculImpulsProjectile : public SimpleProjectile {
  public:
    SS_CLASS(CirculImpulsProjectile, SimpleProjectile)
    SS_FIELDS()
    void SetCurve(const engine::AnimationCurve* curve) { _curve = curve; }
    float MoveTick(float dt, float speed) override;
    void OnEnterToTarget(Damageable* damageable) override;

  protected:
    void OnInitBase() override;
    void EachPhysicsStep() override;

  private:
    const engine::AnimationCurve* _curve = nullptr;
    engine::Vector3 _startScale{1};
};

class CirculImpulsWeapon : public ProjectileEmitWeapon<CirculImpulsProjectile, StatBase> {
  public:
    SS_CLASS(CirculImpulsWeapon, ProjectileEmitWeapon<CirculImpulsProjectile, StatBase>)
    SS_FIELDS()
    const StatBase& Stat() const override { return DataAs<CirculImpulsData>().Stats(); }
    void OnEmitBullet(CirculImpulsProjectile* bullet) override {
        bullet->Init(Stat().Damage(), true);
        bullet->SetCurve(&DataAs<CirculImpulsData>().SizeMultiplyOverLifetime());
    }
};

void RegisterSpellWeaponKinds();

}  // namespace game
