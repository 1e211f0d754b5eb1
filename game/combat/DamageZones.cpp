/*
 * Deals damage or destroys objects in answer to physics callbacks or a direct kill call. Contacts
 * and overlaps of a dealer meet in one method that lands a single hit, while the zone filters by
 * layer and the trigger by team before destroying. The killer and the trigger work on Damageable
 * and its teams; the dealer works on the plain IDamageable interface that Health implements.
 */
#include "game/combat/DamageZones.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace game {

// Uses DealDamage because TryDealDamage refuses every hit from Neitral.
void DamagableKiller::Kill() {
    for (const auto& r : _damagablesToKill)
        if (Damageable* d = r.Get())
            d->DealDamage(std::numeric_limits<int>::max(), Damageable::Team::Neitral, {});
}

void Health::DealDamage(int value) {
    _hp -= value;
    OnGetDamage.Invoke();
    if (_hp <= 0) OnHealthEnded.Invoke();
}

void DamageDealer::ContactBegins(const engine::Collision& collision) {
    if (collision.collider) Touch(collision.collider->GetSceneObject());
}

void DamageDealer::OverlapBegins(engine::Collider* other) {
    if (other) Touch(other->GetSceneObject());
}

void DamageDealer::Touch(engine::SceneObject* other) {
    // The flag is set only after an IDamageable was hit, so touching anything else does not use up
    // the single hit.
    if (!_isCheckCollision || _isDealed || !other) return;
    IDamageable* target = other->GetComponent<IDamageable>();
    if (!target) return;
    SS_LOG_INFO("DamageDealed");
    target->DealDamage(_damageValue);
    DamageDealed.Invoke();
    _isDealed = true;
}

void DestroyerZone::OverlapEnds(engine::Collider* other) {
    // Only a real exit counts: a body switched off or destroyed inside the zone has not left it.
    if (!other || engine::Physics::EndCause() != engine::ContactEnd::Left) return;
    engine::SceneObject* leaving = other->GetSceneObject();
    // The layer is a bit index: layer 3 passes when the mask contains 8.
    if ((_mask & (1 << leaving->Layer())) == 0) return;
    engine::Rigidbody* body = other->AttachedRigidbody();
    if (!body) {
        // A static collider only leaves when something moves it by hand; that is not ours to delete.
        SS_LOG_WARN("DestroyerZone: {} left the zone without a rigid body; kept", leaving->Name());
        return;
    }
    SS_LOG_INFO("!!!{} {}", leaving->Name(), body->GetSceneObject()->Name());
    // Destroys the object holding the body, so one of its colliders leaving is enough to remove
    // it.
    engine::Object::Destroy(body->GetSceneObject());
}

void DestroyTrigger::OverlapBegins(engine::Collider* other) {
    if (!other) return;
    Damageable* d = other->GetSceneObject()->GetComponent<Damageable>();
    if (d && d->CurrentTeam() == _triggerTeam) engine::Object::Destroy(GetSceneObject());
}

}  // namespace game
