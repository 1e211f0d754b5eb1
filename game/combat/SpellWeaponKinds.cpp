/*
 * Gives each spell weapon and projectile kind its own behaviour on top of shared base classes.
 * Weapons load a fresh bullet with damage and a pointer to their stats. The projectile then
 * reports the distance it covers through MoveTick and reacts to targets in OnEnterToTarget, and
 * several kinds end themselves with Dispose. The air strike and laser emit no such bullets: they
 * run timed routines that wait out the shot delay before each strike or ray. Projectiles may be
 * reused, so per-flight state is reset in OnInitBase or WhenEnabled, and stat pointers must stay
 * valid for the whole flight.
 */
#include "game/combat/SpellWeaponKinds.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace game {

using engine::Vector3;

namespace {
// Gives a zero vector for a near-zero input instead of dividing by it, so no NaN reaches a push or
// a ray; ThrowDamage tests for that zero.
Vector3 UnitOr0(Vector3 v) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : Vector3(0);
}
}  // namespace

// --- Water ---------------------------------------------------------------------------------------
void WaterProjectile::DealDamage(Damageable* damageable) {
    if (!damageable) return;
    SimpleProjectile::DealDamage(damageable);
    Vector3 to = damageable->GetTransform()->Position() - GetTransform()->Position();
    to.y = 0;
    const RepulsionParameter punch(UnitOr0(to), _waterStat ? _waterStat->PunchForce() : 0.0f);
    const IDamageParameter* params[] = {&punch};
    // The punch goes as a second hit with zero damage, so the base class's damage is not counted
    // twice. Without stats the force is 0.
    damageable->DealDamage(0, Damageable::Team::Neitral, params);
}

// --- Steam ---------------------------------------------------------------------------------------
float SteamProjectile::MoveTick(float dt, float speed) {
    (void)speed;
    const auto* steam = dynamic_cast<const SteamStat*>(&Stat());
    const float life = steam ? steam->Lifetime() : 0.0f;
    // This is progress, not movement: the cloud's transform is not touched. With a distance of 6
    // and a lifetime of 3, a step of 0.02 reports 0.04, so the full distance is reached after 3
    // seconds. A lifetime of 0 reports it all in one step.
    return life > 0 ? dt * Stat().CircularDistance() / life : Stat().CircularDistance();
}

void SteamProjectile::OnEnterToTarget(Damageable* damageable) {
    // Only the first touch sets the deadline; later ones still do damage but don't extend it. A
    // first touch at 10 with a dispose time of 2 ends the cloud at 12.
    if (_disposeAt < 0) _disposeAt = engine::Time::TimeSinceStart() + _disposeTime;
    DealDamage(damageable);
}

void SteamProjectile::EachPhysicsStep() {
    ProjectileBase::EachPhysicsStep();
    // The base step may already have disposed the cloud, and it must not be disposed twice.
    if (IsDisposed()) return;
    // The cloud is gone once it has lived its lifetime, or its time after the first touch.
    if ((_disposeAt >= 0 && engine::Time::TimeSinceStart() >= _disposeAt) || CoverDistanceNormal() >= 1.0f)
        Dispose();
}

// --- Cascade -------------------------------------------------------------------------------------
void WaterCascadeWeapon::OnStartUse_Internal() {
    WaterWeapon::OnStartUse_Internal();
    for (const auto& r : weapons)
        if (SimpleProjectileWeapon* w = r.Get()) {
            // Children take the parent's owner and spell, which is why a child of another kind can
            // fail later in Shot.
            if (const SpellData* spell = AttachedSpell()) w->Init(AttachedDamageable(), *spell);
            w->UseCustomTearLevel = true;
            w->CustomTearLevel = 0;
            w->SetIsAutoShot(false);
        }
}

void WaterCascadeWeapon::Shot(engine::Vector2 direction, engine::Transform* target) {
    (void)direction;
    const size_t n = weapons.size();
    for (size_t i = 0; i < n; ++i) {
        SimpleProjectileWeapon* w = weapons[i].Get();
        if (!w) continue;
        // Angles come from the slot index over the whole list, so four slots fire at 0, 90, 180
        // and 270 degrees and an empty slot leaves a gap instead of respacing the rest.
        const float degrees = static_cast<float>(i) * 360.0f / static_cast<float>(n);
        const Vector3 f = engine::Quat::Euler(Vector3(0, degrees, 0)) * engine::Vec3::Forward;
        try {
            w->Shot(engine::Vector2(f.x, f.z), target);
        } catch (const std::logic_error& e) {
            // A child of another kind than the spell's data cannot fire; the others still do.
            SS_LOG_ERROR("{}: child weapon {}: {}", GetSceneObject()->Name(), i, e.what());
        }
    }
    // The whole volley costs the parent one bullet, however many children fired.
    SetBulletCount(BulletCount() - 1);
}

// --- Meteor --------------------------------------------------------------------------------------
bool MeteorProjectile::LaunchVelocity(Vector3 p, Vector3 q, float degrees, float g, Vector3& velocity) {
    const Vector3 d(q.x - p.x, 0, q.z - p.z);
    const float h = glm::length(d);
    const float a = glm::radians(degrees);
    const float tanA = std::tan(a), sin2A = std::sin(2.0f * a);
    // Rejects a target straight above or below and angles near 0 or 90 degrees, each of which
    // would lead to a division by almost zero.
    if (h < 1e-6f || std::fabs(tanA) < 1e-6f || std::fabs(sin2A) < 1e-6f) return false;
    const float radicand = (h + (q.y - p.y) / tanA) * g / sin2A;
    // Written as a negated comparison so that NaN fails too. The output velocity is untouched on
    // failure, which lets Launch try again.
    if (!(radicand > 0) || !std::isfinite(radicand)) return false;
    // On level ground this is the usual range formula: 10 units at 45 degrees with g 9.81 gives
    // the root of 98.1, about 9.9.
    const float v = std::sqrt(radicand);
    // A rise of h * tanA over a horizontal run of h gives the direction exactly the requested
    // elevation.
    velocity = v * glm::normalize(Vector3(d.x, h * tanA, d.z));
    return true;
}

void MeteorProjectile::Launch(Vector3 aim) {
    const Vector3 p = GetTransform()->Position();
    const float angle = _meteorStat ? _meteorStat->Angle() : 45.0f;
    const float g = glm::length(engine::Physics::Gravity());
    if (LaunchVelocity(p, aim, angle, g, _velocity)) return;
    // No lob at that angle reaches a point that high: throw at the angle as if the point lay at
    // the launch height, so it still lands at the horizontal distance.
    const Vector3 level(aim.x, p.y, aim.z);
    if (LaunchVelocity(p, level, angle, g, _velocity)) return;
    // Reached when even the level throw has no solution, for example with the aim point directly
    // below; the meteor then starts at unit speed along its facing.
    _velocity = GetTransform()->Forward();
}

float MeteorProjectile::MoveTick(float dt, float speed) {
    const Vector3 before = _position;
    // Speed scales the time step for both motion and gravity, so a faster meteor follows nearly
    // the same arc in less time: at speed 2, a step of 0.02 acts as 0.04.
    _position += _velocity * dt * speed;
    _velocity += engine::Physics::Gravity() * dt * speed;
    if (engine::Rigidbody* rb = _rb.Get())
        rb->MovePosition(_position);
    else
        GetTransform()->SetPosition(_position);
    // Checked after the move, so Land works from the new position. Contact with a target does
    // nothing for a meteor; its damage comes from here.
    if (_meteorStat && _position.y <= _meteorStat->DestroyYPos()) Land();
    return glm::length(_position - before);
}

void MeteorProjectile::Land() {
    if (IsDisposed()) return;
    const float aoe = _meteorStat ? _meteorStat->Aoe() : 0.0f;
    engine::RaycastHit hits[32];
    // Sweeps a sphere of the area radius 100 units downwards, so targets below the landing height
    // are reached as well. The buffer takes 32 hits at most.
    const int n = engine::Physics::SphereCastAll(_position, aoe, Vector3(0, -1, 0), hits, 32, 100.0f);
    for (int i = 0; i < n; ++i)
        if (Damageable* d =
                hits[i].collider ? hits[i].collider->GetSceneObject()->GetComponent<Damageable>() : nullptr)
            DealDamage(d);
    Dispose();
}

void MeteorProjectile::PlayHitEffect() {
    const engine::SceneObject* hit = _hitPrefab.Get();
    if (!hit) return;
    engine::SceneObject* fx = SpellObjectPool::Take(hit, _position, engine::Quaternion(1, 0, 0, 0));
    const float aoe = _meteorStat ? _meteorStat->Aoe() : 1.0f;
    // Scaled from the prefab rather than from the pooled copy, so reuse doesn't multiply the size
    // again. An area of 2 gives three times the prefab's scale.
    if (fx) fx->GetTransform()->SetLocalScale(hit->GetTransform()->LocalScale() * (1.5f * aoe));
}

void MeteorWeapon::OnEmitBullet(MeteorProjectile* bullet) {
    bullet->Init(Stat().Damage(), true);
    // Must come before Launch, which reads the angle from these stats.
    bullet->SetMeteorStat(&Stat());
    const Vector3 p = bullet->GetTransform()->Position();
    engine::Transform* target = bullet->Target();
    Vector3 aim = p + bullet->GetTransform()->Forward() * Stat().CircularDistance();
    // A target beyond range is ignored: with a range of 8, one at 6 is aimed at, while one at 9
    // leaves the aim 8 units straight ahead.
    if (target && glm::length(target->Position() - p) <= Stat().CircularDistance()) aim = target->Position();
    bullet->Launch(aim);
}

// --- Lightning -----------------------------------------------------------------------------------
void LightingProjectile::OnEnterToTarget(Damageable* damageable) {
    // A target is hurt once per flight, even if the bolt enters it again; OnInitBase empties the
    // list for the next flight.
    for (const auto& r : _hit)
        if (r.Get() == damageable) return;
    _hit.emplace_back(damageable);
    DealDamage(damageable);
    // A ricochet count of 2 allows up to three damaging hits: the first two turn the bolt and the
    // third disposes it.
    if (_ricochetCount <= 0) {
        Dispose();
        return;
    }
    PlayHitEffect();
    const std::vector<Damageable*>* all = Damageable::GetAllEnemysOfTeam(Team);
    if (!all) return;
    const Vector3 me = GetTransform()->Position();
    Damageable* best = nullptr;
    float bestDistance = 0;
    for (Damageable* d : *all) {
        if (!d || !d->IsAlive() || d == damageable) continue;
        const float distance = glm::length(d->GetTransform()->Position() - me);
        if (!best || distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    // With nobody in range the bolt flies on in its old direction and keeps its ricochet, since
    // the count drops only after a real turn.
    if (!best || bestDistance > _maxDistance) return;
    Vector3 to = best->GetTransform()->Position() - me;
    // Range was measured in 3D, but the turn is horizontal. A target directly above or below
    // leaves no direction to look along, hence the check that follows.
    to.y = 0;
    if (glm::length(to) < 1e-6f) return;
    GetTransform()->SetRotation(engine::Quat::LookRotation(glm::normalize(to)));
    --_ricochetCount;
}

// --- Air strike ----------------------------------------------------------------------------------
void LightingAirStrikeProjectile::EachFrame() {
    const double now = engine::Time::TimeSinceStart();
    // The clock starts on the first frame rather than on enabling, because the weapon sets
    // Lifetime only after taking the object from the pool.
    if (_endsAt < 0) _endsAt = now + Lifetime;
    if (now >= _endsAt) SpellObjectPool::Release(GetSceneObject());
}

void LightingAirStrikeProjectile::OverlapBegins(engine::Collider* other) {
    Damageable* d = other ? other->GetSceneObject()->GetComponent<Damageable>() : nullptr;
    if (!d) return;
    d->DealDamage(Damage, Team, {});
    SS_LOG_DEBUG("d");
}

void LightingAirStrikeWeapon::OnStartUse_Internal() {
    _remaining = DataAs<LightingAirStrikeData>().ShotsCount();
    // The flag keeps a repeated start from adding the handler twice; WhenDestroyed removes it.
    if (!_subscribed) {
        OnBulletCountChange.Add(this, &LightingAirStrikeWeapon::OnCountChanged);
        _subscribed = true;
    }
}

void LightingAirStrikeWeapon::OnCountChanged(int value) {
    // A non-zero count means a refill and rearms the series. Zero is skipped because Strikes
    // itself sets it on finishing.
    if (value != 0) _remaining = DataAs<LightingAirStrikeData>().ShotsCount();
}

void LightingAirStrikeWeapon::OnStartShot() {
    SS_LOG_INFO("StartShot");
    _routine = StartRoutine(Strikes());
}

void LightingAirStrikeWeapon::OnEndShot() {
    // Stopping leaves _remaining as it is, so a series of 5 halted after 2 strikes resumes with 3.
    if (_routine.IsRunning()) StopRoutine(_routine);
    _routine = {};
}

void LightingAirStrikeWeapon::WhenDestroyed() {
    if (_subscribed) OnBulletCountChange.Remove(this, &LightingAirStrikeWeapon::OnCountChanged);
    _subscribed = false;
}

engine::Routine LightingAirStrikeWeapon::Strikes() {
    while (_remaining > 0) {
        co_await engine::WaitSeconds(BaseStats().ShotDelay());
        const LightingAirStrikeProjectile* prefab = _projectile.Get();
        if (prefab) {
            const engine::Vector2 r = engine::Random::InsideUnitCircle();
            const engine::Vector2 box = BaseStats().Distance();
            // Stretches a random point of the unit circle into an ellipse on the ground: a box of
            // (4, 2) and a point of (0.5, -0.5) give an offset of 2 in x and -1 in z.
            const Vector3 at = GetTransform()->Position() + Vector3(r.x * box.x, 0, r.y * box.y);
            engine::SceneObject* go =
                SpellObjectPool::Take(prefab->GetSceneObject(), at, engine::Quaternion(1, 0, 0, 0));
            if (auto* strike = go ? go->GetComponent<LightingAirStrikeProjectile>() : nullptr) {
                strike->Damage = BaseStats().Damage();
                strike->Lifetime = DataAs<LightingAirStrikeData>().ShotLifetime();
            }
        }
        // Counted even when no strike could be spawned, so the loop still ends without a prefab.
        --_remaining;
    }
    // The series uses up the weapon's single bullet only once it has run to its end.
    SetBulletCount(0);
}

// --- Laser ---------------------------------------------------------------------------------------
void LaserWeapon::OnStartUse_Internal() {
    StartRoutine(Firing());
    if (engine::SceneObject* o = _laserObj.Get()) o->SetActive(false);
}

engine::Routine LaserWeapon::Firing() {
    while (true) {
        // The wait runs whether or not the trigger is held, so the first damage comes at the next
        // tick: with a delay of 0.5, pressing 0.3 into a wait hurts 0.2 later.
        co_await engine::WaitSeconds(BaseStats().ShotDelay());
        if (IsShot()) ThrowDamage();
    }
}

void LaserWeapon::OnStartShot() {
    if (engine::SceneObject* o = _laserObj.Get()) o->SetActive(true);
}

void LaserWeapon::OnEndShot() {
    if (engine::SceneObject* o = _laserObj.Get()) o->SetActive(false);
}

void LaserWeapon::EachFrame() {
    if (!IsShot()) return;
    engine::SceneObject* o = _laserObj.Get();
    if (!o) return;
    // Mirroring turns only the visible beam; ThrowDamage casts along the unmirrored direction.
    const Vector3 dir = _isMirrorLaser ? -_direction : _direction;
    if (glm::length(dir) > 1e-6f)
        o->GetTransform()->SetRotation(engine::Quat::LookRotation(glm::normalize(dir)));
    o->GetTransform()->SetLocalScale(Vector3(BaseStats().ScaleMultiplay()));
}

void LaserWeapon::ThrowDamage() {
    // One buffer shared by all lasers, so its contents mean nothing beyond the current call.
    static engine::RaycastHit hits[50];
    const Vector3 dir = UnitOr0(_direction);
    const int n = glm::length(dir) > 0 ? engine::Physics::RaycastAll(GetTransform()->Position(), dir, hits,
                                                                     50, engine::Physics::Infinity)
                                       : 0;
    for (int i = 0; i < n; ++i) {
        Damageable* d =
            hits[i].collider ? hits[i].collider->GetSceneObject()->GetComponent<Damageable>() : nullptr;
        // Colliders without a Damageable don't block the ray; the search goes on to the next hit.
        if (!d) continue;
        const RepulsionParameter push(UnitOr0(d->GetTransform()->Position() - GetTransform()->Position()),
                                      BaseStats().RagdollVelocity());
        const IDamageParameter* params[] = {&push};
        d->DealDamage(BaseStats().Damage(), CurrentTeam(), params);
        break;
    }
    // Spent on a miss, or with a zero direction, just as on a hit.
    SetBulletCount(BulletCount() - 1);
}

void LaserWeapon::UpdateLaserSettings(float distance) {
    const Vector3 back = -engine::Vec3::Forward;
    for (const auto& r : _lineRenderers)
        if (engine::LineRenderer* l = r.Get()) {
            if (l->PositionCount() < 1) l->SetPositionCount(2);
            // The beam runs along local backward: a distance of 10 puts this point 10 units back,
            // and an end offset of 0.5 puts the end point at 10.5.
            l->SetPosition(0, back * distance);
        }
    if (engine::Transform* e = _endPoint.Get()) e->SetLocalPosition(back * (distance + _endPointOffset));
}

// --- Pulse ---------------------------------------------------------------------------------------
void CirculImpulsProjectile::OnInitBase() {
    // Must be read before the next line sets the scale to zero, or the pulse would stay invisible.
    _startScale = GetTransform()->LocalScale();
    GetTransform()->SetLocalScale(Vector3(0));
}

float CirculImpulsProjectile::MoveTick(float dt, float speed) {
    // The curve is sampled by progress from 0 to 1; without one the pulse stands at full size.
    const float k = _curve ? _curve->Evaluate(CoverDistanceNormal()) : 1.0f;
    GetTransform()->SetLocalScale(_startScale * k);
    if (engine::Rigidbody* rb = _rb.Get()) rb->MovePosition(_position);
    // Reports distance although _position is unchanged, because this progress drives the curve and
    // ends the pulse.
    return dt * speed;
}

void CirculImpulsProjectile::OnEnterToTarget(Damageable* damageable) {
    // The pulse is not disposed on contact, so it can hurt several targets as it grows.
    DealDamage(damageable);
    PlayHitEffect();
}

void CirculImpulsProjectile::EachPhysicsStep() {
    ProjectileBase::EachPhysicsStep();
    // Standing still it never leaves its box: the pulse ends with its curve.
    if (!IsDisposed() && CoverDistanceNormal() >= 1.0f) Dispose();
}

void RegisterSpellWeaponKinds() {
    engine::RegisterType<WaterProjectile>();
    engine::RegisterType<WaterWeapon>();
    engine::RegisterType<SteamProjectile>();
    engine::RegisterType<SteamProjectileWeapon>();
    engine::RegisterType<WaterCascadeWeapon>();
    engine::RegisterType<MeteorProjectile>();
    engine::RegisterType<MeteorWeapon>();
    engine::RegisterType<LightingProjectile>();
    engine::RegisterType<LightingWeapon>();
    engine::RegisterType<LightingAirStrikeProjectile>();
    engine::RegisterType<LightingAirStrikeWeapon>();
    engine::RegisterType<LaserWeapon>();
    engine::RegisterType<CirculImpulsProjectile>();
    engine::RegisterType<CirculImpulsWeapon>();
}

}  // namespace game
