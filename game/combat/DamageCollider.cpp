#include "game/combat/DamageCollider.h"

#include "engine/core/SceneObject.h"

namespace game {

using engine::Vector3;

void DamageCollider::WhenCreated() {
    if (!_rigidbody.Get()) _rigidbody = GetComponent<engine::Rigidbody>();
}

void DamageCollider::WhenEnabled() {
    _isEnable = true;
}

void DamageCollider::WhenDisabled() {
    _isEnable = false;
}

void DamageCollider::ContactBegins(const engine::Collision& collision) {
    if (!_isEnable || !collision.collider) return;
    const Vector3 point =
        collision.contacts.empty() ? GetTransform()->Position() : collision.contacts.front().point;
    // A body of many colliders (a ragdoll's parts) is hit through any of them.
    if (Damageable* target = collision.collider->GetSceneObject()->GetComponentInParent<Damageable>()) {
        const Damageable::Team team = target->CurrentTeam();
        ThrowDamage(target, point);
        if (team == Damageable::Team::Player) return;
    }
    if (!_checkCollision) return;
    engine::Rigidbody* own = _rigidbody.Get();
    if (own && own == collision.rigidbody) return;
    WasCollision.Invoke(point);
}

void DamageCollider::OverlapBegins(engine::Collider* other) {
    // Only something entering our own volume counts; our body entering someone else's trigger
    // (a save zone, the suction area) is not a strike.
    if (!_isEnable || !other || other->IsTrigger()) return;
    if (Damageable* target = other->GetSceneObject()->GetComponentInParent<Damageable>())
        ThrowDamage(target, GetTransform()->Position());
}

void DamageCollider::ThrowDamage(Damageable* damageable, Vector3 collisionPoint) {
    if (!damageable) return;
    Vector3 direction = damageable->GetTransform()->Position() - GetTransform()->Position();
    const float length = glm::length(direction);
    direction = length > 1e-6f ? direction / length : Vector3(0);
    direction.y = 0;
    const HitParameter hit(collisionPoint, direction * _force);
    const IDamageParameter* parameters[] = {&hit};
    if (damageable->TryDealDamage(_damageCount, _attachedTeam, parameters))
        DamageDealed.Invoke(collisionPoint);
}

}  // namespace game
