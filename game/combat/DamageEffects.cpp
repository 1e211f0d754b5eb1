/*
 * Turns the repulsion carried by a hit into a stored vector: one effect adds it to a punch that
 * drives the body's velocity in the physics step, the other keeps it for readers.
 */
#include "game/combat/DamageEffects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

using engine::Vector3;

void RepulsionDamagableEffect::WhenCreated() {
    _rb = GetComponent<engine::Rigidbody>();
}

void RepulsionDamagableEffect::TakeDamage(int, Damageable::Team, DamageParameters damageParameters) {
    if (const auto* repulsion = FirstParameter<RepulsionParameter>(damageParameters))
        AddPunchForce(repulsion->Direction() * repulsion->Power());
}

void RepulsionDamagableEffect::AddPunchForce(Vector3 power) {
    _currentPunchForce += Vector3(power.x, 0, power.z);
}

void RepulsionDamagableEffect::EachPhysicsStep() {
    engine::Rigidbody* rb = _rb.Get();
    if (!rb) return;
    // With a step of 0.02 s, a punch of length 5 shrinks to 4.9.
    const float length = glm::length(_currentPunchForce);
    // The punch decays in proportion to itself; one too short to have a direction keeps its value.
    if (length > 1e-5f)
        _currentPunchForce -= (_currentPunchForce / length) * length * engine::Time::FixedDeltaTime();
    // Replaces the whole velocity, with y at 0, even when no punch is left.
    rb->SetVelocity(_currentPunchForce);
}

void RagdollDirectionDamagableEffect::TakeDamage(int, Damageable::Team, DamageParameters damageParameters) {
    // The newest repulsion overwrites the last one; a hit without any leaves it in place.
    if (const auto* repulsion = FirstParameter<RepulsionParameter>(damageParameters))
        _ragdollPower = repulsion->Direction() * repulsion->Power();
}

}  // namespace game
