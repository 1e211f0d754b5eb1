// DamageCollider: deals damage in the name of its team to the Damageable it touches, with a
// horizontal push. Thrown props and bodies use it as a solid collider, an enemy's strike as a
// trigger (two kinematic colliders never report a solid contact).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Damageable.h"

namespace game {

class DamageCollider : public engine::Behaviour {
  public:
    SS_CLASS(DamageCollider, engine::Behaviour)
    SS_FIELDS(_attachedTeam, _damageCount, _force, _rigidbody, _checkCollision)

    void SetTeam(Damageable::Team team) { _attachedTeam = team; }
    Damageable::Team AttachedTeam() const { return _attachedTeam; }
    void CheckCollision(bool collision) { _checkCollision = collision; }
    bool IsCheckingCollision() const { return _checkCollision; }
    int DamageCount() const { return _damageCount; }
    void SetDamageCount(int count) { _damageCount = count; }
    float Force() const { return _force; }
    void SetForce(float force) { _force = force; }
    engine::Rigidbody* AttachedBody() const { return _rigidbody.Get(); }

    // The shared damage step: a horizontal push from this collider towards the target, scaled by
    // the force, handed to the team rule; raises DamageDealed with the point when the hit lands.
    void ThrowDamage(Damageable* damageable, engine::Vector3 collisionPoint);

    engine::Event<engine::Vector3> DamageDealed;  // the contact point of a landed hit
    engine::Event<engine::Vector3> WasCollision;  // a reported plain collision

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void ContactBegins(const engine::Collision& collision) override;
    void OverlapBegins(engine::Collider* other) override;

  private:
    Damageable::Team _attachedTeam = Damageable::Team::Enemy;
    NonNegative<int> _damageCount{1};
    float _force = 1;
    bool _isEnable = false;
    engine::Ref<engine::Rigidbody> _rigidbody;
    bool _checkCollision = false;
};

}  // namespace game
