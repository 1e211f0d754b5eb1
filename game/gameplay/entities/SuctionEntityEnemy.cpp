/*
 * Takes a character through the suction gun's cycle of flight, storage and launch. MoveTo kills
 * the character and passes on to the base flight, DoDisable restores its scale and stores it
 * inactive, PrepareForPush wakes it with its ragdoll on, and Push throws it and starts its
 * destruction. The steps share _startingScale, recorded once before the flight shrinks the body,
 * and _rigidbody, which takes the launch impulse.
 */
#include "game/gameplay/entities/SuctionEntityEnemy.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"
#include "game/combat/EntityPhysics.h"
#include "game/persistence/VariableTracker.h"

namespace game {

using engine::Vector3;

void SuctionEntityEnemy::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_enemy>("_enemy");
    b.Field<&Self::_entityPhysics>("_entityPhysics");
}

Enemy* SuctionEntityEnemy::GetEnemy() const {
    return _enemy.Get();
}

void SuctionEntityEnemy::WhenCreated() {
    // Added to an enemy template from outside (a level), the references are found on the character.
    if (!_enemy) _enemy = GetComponent<Enemy>();
    if (!_entityPhysics) _entityPhysics = GetComponent<EntityPhysics>();
    Enemy* e = _enemy.Get();
    // _enemy has to be found first, since the ragdoll and the strike collider are reached through
    // it. The ragdoll's centre body is preferred for the launch; a rigidbody on this object is the
    // fallback.
    if (!_rigidbody && e && e->Ragdoll()) _rigidbody = e->Ragdoll()->CenterBody();
    if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
    if (!_damageCollider && e) _damageCollider = e->StrikeCollider();
}

void SuctionEntityEnemy::AtFirstFrame() {
    _transform = GetTransform();
    // MoveTo may have recorded the scale already. Reading it again once the flight has begun could
    // store a shrunk size.
    if (!_scaleRecorded) {
        _startingScale = GetTransform()->LocalScale();
        _scaleRecorded = true;
    }
}

bool SuctionEntityEnemy::CanSuckIn() const {
    const Enemy* e = _enemy.Get();
    return !InSuctionProcess && !(e && (e->InDestroyAnimation() || e->IsAsleep()));
}

engine::Routine SuctionEntityEnemy::MoveTo(engine::Transform* targetPoint, float speed) {
    if (!_scaleRecorded) {
        _startingScale = GetTransform()->LocalScale();
        _scaleRecorded = true;
    }
    // Taken alive: it counts as killed now, even if it is never fired, also in the tracked kills
    // that quests follow (its hit points never reach 0, so its damageable does not count it).
    if (Enemy* e = _enemy.Get()) {
        // IsAlive is read before Kill, so a body that was already dead when taken adds nothing to
        // the count.
        if (e->IsAlive()) VariableTracker::AddValue(Damageable::EnemyKillsAnalyticsKey, 1);
        e->Kill(false);
    }
    return Flight(targetPoint, speed);
}

void SuctionEntityEnemy::FlightShape(float& halfSize, Vector3& centreOffset) const {
    const Enemy* e = _enemy.Get();
    const engine::Collider* body = e ? e->BodyCollider() : nullptr;
    const float scale = GetTransform()->LocalScale().x;
    if (!body || scale <= 1e-4f) {
        SuctionEntityBase::FlightShape(halfSize, centreOffset);
        return;
    }
    const engine::Bounds b = body->Bounds();
    // The bounds are in world size at the current scale, while the flight wants them at scale 1:
    // an extent of 0.45 at scale 0.5 gives 0.9. The x scale stands for all three axes.
    halfSize = std::max({b.extents.x, b.extents.y, b.extents.z}) / scale;
    centreOffset = (b.center - GetTransform()->Position()) / scale;
}

void SuctionEntityEnemy::DoDisable() {
    // The flight leaves the body shrunk, so its size is put back here, ready for the launch.
    GetTransform()->SetLocalScale(_startingScale);
    if (Enemy* e = _enemy.Get()) {
        if (game::Ragdoll* r = e->Ragdoll()) r->SetIsActive(false);
        e->ResetBodyTransform();
    }
    GetSceneObject()->SetActive(false);
}

void SuctionEntityEnemy::PrepareForPush() {
    // Out of the magazine first: the ragdoll's bodies exist only while the character is active.
    GetSceneObject()->SetActive(true);
    if (Enemy* e = _enemy.Get()) {
        e->SetTeam(Damageable::Team::Neitral);
        if (game::Ragdoll* r = e->Ragdoll()) r->SetIsActive(true);
    }
    CommonPrepareForPush();
}

void SuctionEntityEnemy::Push(engine::Transform* from, Vector3 dir, float velocity) {
    engine::Transform* t = GetTransform();
    Enemy* e = _enemy.Get();
    if (from) {
        float halfHeight = 0.0f;
        if (engine::Collider* c = e ? e->BodyCollider() : nullptr) halfHeight = c->Bounds().extents.y;
        // The pivot goes below the muzzle by half the collider's height, so a body 1.8 tall with
        // its pivot at the feet is placed 0.9 lower and centred on the muzzle.
        t->SetPositionAndRotation(from->Position() - Vector3(0, halfHeight, 0), from->Rotation());
    }
    // As an impulse, the speed gained depends on the mass: with dir of length 1, a velocity of 20
    // on a mass of 2 adds a speed of 10.
    if (engine::Rigidbody* b = _rigidbody.Get()) b->AddForce(dir * velocity, engine::ForceMode::Impulse);
    if (e) e->StartDestroyRoutine();
}

}  // namespace game
