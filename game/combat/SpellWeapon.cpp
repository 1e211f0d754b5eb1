/*
 * Keeps one object pool per template and runs the flight of the projectiles drawn from them. A
 * projectile is taken out, InitBase gives it team, stats and shared spell, and each physics step
 * then moves it until a contact or the edge of its flight box disposes of it; the following step
 * hands it back. The pool functions share one process-wide entry list and one idle folder, and
 * whatever takes from a pool first makes sure that folder is alive. A weapon needs Init before
 * OnStartUse, because its starting ammunition comes from the spell.
 */
#include "game/combat/SpellWeapon.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"

namespace game {

using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// --- SpellObjectPool -----------------------------------------------------------------------------
namespace {

struct PoolEntry {
    engine::Ref<SceneObject> original;
    ObjectPool<Transform>* pool = nullptr;
};

// Lives for the process, as the pools do.
std::vector<PoolEntry>& Entries() {
    // Allocated and never deleted, so no destructor runs over the entries' references at program
    // exit.
    static auto* entries = new std::vector<PoolEntry>();
    return *entries;
}

// The folder the idle objects wait in (inactive), under a holder that empties the pools when a
// level is cleared. It is kept across scene loads and made again after an engine shutdown.
engine::Ref<Transform>& IdleFolder() {
    static engine::Ref<Transform> folder;
    return folder;
}

Transform* EnsureFolder() {
    if (Transform* t = IdleFolder().Get()) return t;
    SceneObject* holder = SceneObject::Create("SpellObjectPool");
    engine::SceneLoader::KeepAcrossLoads(holder);
    // This component listens for the level clear, so the holder has to stay active; only its Idle
    // child is switched off.
    holder->AddComponent<SpellObjectPool>();
    SceneObject* idle = SceneObject::Create("Idle", holder->GetTransform());
    idle->SetActive(false);
    IdleFolder().Reset(idle->GetTransform());
    // Pools outlive the folder. When it is made again, each one is pointed at the new folder and
    // drops references to objects that died with the old one, so that Get cannot hand out a dead
    // instance.
    for (PoolEntry& e : Entries())
        if (e.pool) {
            e.pool->parent.Reset(idle->GetTransform());
            std::erase_if(e.pool->InPool, [](const engine::Ref<Transform>& r) { return !r.Get(); });
            std::erase_if(e.pool->InGame, [](const engine::Ref<Transform>& r) { return !r.Get(); });
        }
    return idle->GetTransform();
}

// Finds the pool by the template's identity, or makes and records it. A failed AddPool is logged
// and not recorded, so the next request for that template tries again.
ObjectPool<Transform>* PoolOf(const SceneObject* original, int preload) {
    for (PoolEntry& e : Entries())
        if (e.original.Get() == original) return e.pool;
    Transform* folder = EnsureFolder();
    // Keys name the template and its serial number: a template loaded again gets a pool of its own.
    const std::string key = "Spell/" + original->Name() + "/" + std::to_string(original->SerialNumber());
    ObjectPool<Transform>* pool = nullptr;
    try {
        pool = PoolHandler::AddPool<Transform>(original->GetTransform(), key, preload, folder);
    } catch (const PoolError& e) {
        SS_LOG_ERROR("spell pool '{}': {}", key, e.what());
        return nullptr;
    }
    pool->InGame.reserve(64);
    pool->InPool.reserve(64);
    // The const_cast only satisfies the reference type: the entry's template is compared by
    // pointer and never changed through it.
    Entries().push_back({engine::Ref<SceneObject>(const_cast<SceneObject*>(original)), pool});
    return pool;
}

// Searches only the objects now out, so one that is already idle counts as not held. Release
// relies on this, hence give an object back once per take.
ObjectPool<Transform>* PoolHolding(const Transform* t) {
    for (PoolEntry& e : Entries())
        if (e.pool && std::any_of(e.pool->InGame.begin(), e.pool->InGame.end(),
                                  [t](const engine::Ref<Transform>& r) { return r.Get() == t; }))
            return e.pool;
    return nullptr;
}

}  // namespace

SceneObject* SpellObjectPool::Take(const SceneObject* original, Vector3 position, Quaternion rotation) {
    if (!original) return nullptr;
    ObjectPool<Transform>* pool = PoolOf(original, 0);
    if (!pool) return nullptr;
    // PoolOf returns early for a known template without looking at the folder, so it is checked
    // here, before Get reads the pool's lists.
    EnsureFolder();
    Transform* t = pool->Get();
    if (!t) return nullptr;
    // Placed first, switched on second: it wakes up where it is to be.
    t->SetPositionAndRotation(position, rotation);
    t->SetParent(nullptr, true);
    // A reused body may still stand where it was given back: place it now, or its first contacts
    // would be those of its last flight.
    t->SetPositionAndRotation(position, rotation);
    if (t->GetSceneObject()->GetComponent<engine::Rigidbody>()) engine::Physics::SyncTransforms();
    return t->GetSceneObject();
}

SceneObject* SpellObjectPool::TakeUnder(const SceneObject* original, Transform* parent) {
    if (!original || !parent) return nullptr;
    ObjectPool<Transform>* pool = PoolOf(original, 0);
    if (!pool) return nullptr;
    EnsureFolder();
    Transform* t = pool->Get();
    if (!t) return nullptr;
    // Posed while still idle, so it wakes up where it is to be.
    const Transform* from = original->GetTransform();
    t->SetLocalPositionAndRotation(from->LocalPosition(), from->LocalRotation());
    t->SetLocalScale(from->LocalScale());
    // False keeps the local values just set instead of the world pose: a template at local (0, 1,
    // 0) under an unrotated, unscaled parent at (5, 0, 0) ends up at (5, 1, 0).
    t->SetParent(parent, false);
    return t->GetSceneObject();
}

void SpellObjectPool::Release(SceneObject* object) {
    if (!object || object->IsDestroyRequested()) return;
    Transform* t = object->GetTransform();
    ObjectPool<Transform>* pool = PoolHolding(t);
    Transform* folder = IdleFolder().Get();
    // Without a living folder there is nowhere to wait, so even a pooled object is destroyed.
    if (!pool || !folder) {
        engine::Object::Destroy(object);
        return;
    }
    pool->Return(t);
}

void SpellObjectPool::ReleaseAll() {
    for (PoolEntry& e : Entries()) {
        if (!e.pool) continue;
        std::erase_if(e.pool->InGame, [](const engine::Ref<Transform>& r) { return !r.Get(); });
        // Return shortens this list, so the loop takes from the back until it is empty instead of
        // iterating. Dead references were erased first, as they have no object to return.
        while (!e.pool->InGame.empty()) {
            Transform* t = e.pool->InGame.back().Get();
            e.pool->Return(t);
        }
    }
}

int SpellObjectPool::InUse() {
    int n = 0;
    for (PoolEntry& e : Entries())
        if (e.pool)
            n += static_cast<int>(std::count_if(e.pool->InGame.begin(), e.pool->InGame.end(),
                                                [](const engine::Ref<Transform>& r) { return r.Get(); }));
    return n;
}

void SpellObjectPool::Preload(const SceneObject* original, int count) {
    if (!original) return;
    ObjectPool<Transform>* pool = PoolOf(original, 0);
    if (!pool) return;
    EnsureFolder();
    // Get hands out the idle ones first, then makes new ones: take enough side by side.
    std::vector<Transform*> taken;
    // The count is a total, not an addition: with 2 idle and a count of 5, two Gets empty the
    // pool, three more make new objects, and all 5 go back.
    while (static_cast<int>(pool->InPool.size() + taken.size()) < count) {
        Transform* t = pool->Get();
        // Stops on a failed Get, which would otherwise leave the sum unchanged and the loop
        // endless.
        if (!t) break;
        taken.push_back(t);
    }
    for (Transform* t : taken) pool->Return(t);
}

void SpellObjectPool::WhenEnabled() {
    _disposal.Add(EventManager::Add(MainEnumEvent::Clear, this, &SpellObjectPool::OnClear));
}

void SpellObjectPool::WhenDisabled() {
    _disposal.Dispose();
}

// --- WeaponBase ----------------------------------------------------------------------------------
void WeaponBase::Init(Damageable* ownedDamageable, const SpellData& attahcedSpell) {
    _onwerDamage.Reset(ownedDamageable);
    // The weapon keeps its own copy, so the caller's spell need not outlive this call. Projectiles
    // share the copy through SharedSpell.
    _attachedSpell = std::make_shared<const SpellData>(attahcedSpell);
}

void WeaponBase::OnStartUse() {
    // Set before the flag below, so the first fill raises the count event without playing the shot
    // sound.
    SetBulletCount(SetStartBulletCount());
    _isInitBulletCount = true;
    OnStartUse_Internal();
}

void WeaponBase::StartShot() {
    if (_isShot) return;
    // Changed before the hook runs, so the hook already sees the new state and a nested call does
    // nothing.
    _isShot = true;
    OnStartShot();
}

void WeaponBase::EndShot() {
    if (!_isShot) return;
    _isShot = false;
    OnEndShot();
}

void WeaponBase::SetBulletCount(int v) {
    if (_isInitBulletCount) SoundPlayer::PlaySoundFx("Shot");
    if (InfiniteAmmo()) return;
    // Listeners run before the store: going from 5 to 4 they receive 4 while BulletCount() still
    // says 5.
    OnBulletCountChange.Invoke(v);
    _bulletCount = v;
}

Damageable::Team WeaponBase::CurrentTeam() const {
    const Damageable* d = _onwerDamage.Get();
    return d ? d->CurrentTeam() : Damageable::Team::Neitral;
}

bool WeaponBase::OwnerFights() const {
    const Damageable* d = _onwerDamage.Get();
    return d && d->IsAlive() && d->IsActiveAndEnabled();
}

// --- ProjectileBase ------------------------------------------------------------------------------
void ProjectileBase::WhenCreated() {
    _rb = GetComponent<engine::Rigidbody>();
}

void ProjectileBase::WhenEnabled() {
    // A projectile taken from its pool flies again from the start.
    _disposed = false;
    _coveredDistance = 0;
    // The pool poses the object before switching it on, so this reads the new launch point.
    _position = GetTransform()->Position();
    _startPos = _position;
}

void ProjectileBase::InitBase(Damageable::Team team, const StatBase& stat,
                              std::shared_ptr<const game::SpellData> spell, Transform* target) {
    Team = team;
    _spell = std::move(spell);
    // Only the address is kept, so the stats must belong to the spell passed along with them;
    // holding that spell keeps them alive.
    _stat = &stat;
    _target.Reset(target);
    _position = GetTransform()->Position();
    _startPos = _position;
    _coveredDistance = 0;
    _disposed = false;
    _initialised = true;
    OnInitBase();
}

float ProjectileBase::CoverDistanceNormal() const {
    const float d = Stat().CircularDistance();
    // Not clamped: 5 covered of 20 gives 0.25, and going past the distance gives more than 1.
    return d > 0 ? _coveredDistance / d : 0.0f;
}

void ProjectileBase::Dispose() {
    if (_disposed) return;
    _disposed = true;
    PlayHitEffect();
}

bool ProjectileBase::OutOfBox(Vector3 p) const {
    const engine::Vector2 d = Stat().Distance();
    const Vector3 to = p - _startPos;
    // Distance holds full widths, its y being depth along world z. With (20, 10) the flight may
    // stray 10 in x and 5 in z from the start; exactly on the edge is still inside.
    return std::abs(to.x) > d.x * 0.5f || std::abs(to.y) > 50.0f || std::abs(to.z) > d.y * 0.5f;
}

void ProjectileBase::EachPhysicsStep() {
    if (_disposed) {
        SpellObjectPool::Release(GetSceneObject());
        return;
    }
    if (!_initialised) return;
    _coveredDistance += MoveTick(engine::Time::FixedDeltaTime(), Stat().ShotSpeed());
    if (OutOfBox(_position)) Dispose();
}

void ProjectileBase::OverlapBegins(engine::Collider* other) {
    if (_disposed || !_initialised || !other) return;
    Damageable* d = other->GetSceneObject()->GetComponent<Damageable>();
    if (!d) return;
    // A neutral projectile skips this test and can hit any team.
    if (Team != Damageable::Team::Neitral && d->CurrentTeam() == Team) return;
    OnEnterToTarget(d);
}

// --- SimpleProjectile ----------------------------------------------------------------------------
float SimpleProjectile::MoveTick(float dt, float speed) {
    const float step = dt * speed;
    // Adds to its own position rather than reading the body back, which moves later. At 0.02 s and
    // speed 15 a step is 0.3.
    _position += GetTransform()->Forward() * step;
    if (engine::Rigidbody* rb = _rb.Get())
        rb->MovePosition(_position);
    else
        GetTransform()->SetPosition(_position);
    return step;
}

void SimpleProjectile::OnEnterToTarget(Damageable* damageable) {
    DealDamage(damageable);
    // One effect per hit: the end of the flight plays it (a hit used to play it twice).
    Dispose();
}

void SimpleProjectile::DealDamage(Damageable* damageable) {
    if (!damageable) return;
    if (!_isDamageOrHeal) {
        damageable->Heal(_damage, Team);
        return;
    }
    const Vector3 to = damageable->GetTransform()->Position() - GetTransform()->Position();
    const float len = glm::length(to);
    // The push is a unit vector from projectile to target: an offset of (3, 0, 4) gives (0.6, 0,
    // 0.8). Nearly coincident positions give a zero direction instead of a division by zero.
    const RepulsionParameter push(len > 1e-6f ? to / len : Vector3(0), Stat().RagdollVelocity());
    // Points at a local, so it is valid only during the call below.
    const IDamageParameter* params[] = {&push};
    damageable->DealDamage(_damage, Team, params);
}

void SimpleProjectile::PlayHitEffect() {
    // The effect is not tracked here: it has to end itself, as DestroyObjectOverTime does, or stay
    // out until the level is cleared.
    if (const SceneObject* hit = _hitPrefab.Get())
        SpellObjectPool::Take(hit, GetTransform()->Position(), GetTransform()->Rotation());
}

// --- DestroyObjectOverTime -----------------------------------------------------------------------
void DestroyObjectOverTime::WhenEnabled() {
    _endsAt = engine::Time::TimeSinceStart() + _time;
}

void DestroyObjectOverTime::EachFrame() {
    // With a time of 1, switched on at 12.0, it ends on the first frame at or after 13.0.
    if (engine::Time::TimeSinceStart() >= _endsAt) SpellObjectPool::Release(GetSceneObject());
}

}  // namespace game
