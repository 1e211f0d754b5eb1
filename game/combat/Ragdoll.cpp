/*
 * Pushes one on/off state, together with an even mass share, onto the listed body parts and the
 * centre body, then raises the matching event. Every switch goes through SetIsActive;
 * CalculateMass supplies the share both there and in SetMass.
 */
#include "game/combat/Ragdoll.h"

#include "engine/core/SceneObject.h"

namespace game {

using engine::Rigidbody;
using engine::Vector3;

void Ragdoll::WhenCreated() {
    // Applies the start state at creation, so the matching event fires then too, even for the
    // default off.
    SetIsActive(_enableOnAwake);
}

void Ragdoll::SetIsActive(bool active) {
    _isActive = active;
    // A total of 20 over ten Bodies gives 2 each; the centre body receives the same share.
    const float partMass = CalculateMass();
    auto apply = [&](Rigidbody* rb) {
        rb->SetIsKinematic(!active);
        rb->SetUseGravity(active);
        rb->SetMass(partMass);
    };
    if (game::EntityPhysics* physics = _physics.Get())
        for (const auto& r : physics->Bodies)
            if (Rigidbody* rb = r.Get()) apply(rb);
    if (Rigidbody* center = _centerBody.Get()) apply(center);
    if (active)
        _events.OnEnable.Invoke();
    else
        _events.OnDisable.Invoke();
}

float Ragdoll::CalculateMass() const {
    const game::EntityPhysics* physics = _physics.Get();
    const size_t n = physics ? physics->Bodies.size() : 0;
    return n == 0 ? _mass : _mass / static_cast<float>(n);
}

void Ragdoll::SetMass(float mass) {
    _mass = mass;
    const float partMass = CalculateMass();
    if (game::EntityPhysics* physics = _physics.Get())
        for (const auto& r : physics->Bodies)
            if (Rigidbody* rb = r.Get()) rb->SetMass(partMass);
}

void Ragdoll::AddForceInPoint(Vector3 pos, Vector3 direction) {
    Rigidbody* target = _physics ? _physics->GetNearestLimb(pos) : nullptr;
    if (!target) target = _centerBody.Get();
    if (target) target->AddForce(direction, engine::ForceMode::Impulse);
}

}  // namespace game
