/*
 * Applies one physics setting at a time to a whole set of bodies or colliders, and keeps a
 * scene-wide list of such sets. Enable and Disable combine the single setters into the two usual
 * states. An entity adds itself to the current locator at its first frame and removes itself when
 * destroyed; it works the same without a locator, just unlisted.
 */
#include "game/combat/EntityPhysics.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {

using engine::Collider;
using engine::Rigidbody;
using engine::Vector3;

// Empty references are skipped, so the lists may keep entries for parts that no longer exist.
template <class F>
static void ForBodies(const std::vector<engine::Ref<Rigidbody>>& bodies, F&& f) {
    for (const auto& r : bodies)
        if (Rigidbody* rb = r.Get()) f(rb);
}

void EntityPhysics::Enable() {
    SetKinematic(false);
    SetGravity(true);
    SetActiveColliders(true);
}

void EntityPhysics::Disable() {
    SetKinematic(true);
    SetGravity(false);
    SetActiveColliders(false);
}

void EntityPhysics::SetKinematic(bool active) {
    ForBodies(Bodies, [&](Rigidbody* rb) { rb->SetIsKinematic(active); });
}

void EntityPhysics::SetGravity(bool active) {
    ForBodies(Bodies, [&](Rigidbody* rb) { rb->SetUseGravity(active); });
}

void EntityPhysics::SetActiveColliders(bool active) {
    for (const auto& r : Colliders)
        if (Collider* c = r.Get()) c->SetEnabled(active);
}

void EntityPhysics::SetVelocity(Vector3 velocity) {
    ForBodies(Bodies, [&](Rigidbody* rb) { rb->SetVelocity(velocity); });
}

void EntityPhysics::AddForce(Vector3 force, engine::ForceMode mode) {
    ForBodies(Bodies, [&](Rigidbody* rb) { rb->AddForce(force, mode); });
}

// Clears the spin as well as the linear motion; SetVelocity leaves the spin as it is.
void EntityPhysics::ResetVelocity() {
    ForBodies(Bodies, [&](Rigidbody* rb) {
        rb->SetVelocity(Vector3(0));
        rb->SetAngularVelocity(Vector3(0));
    });
}

void EntityPhysics::SetConstraints(int constraints) {
    ForBodies(Bodies, [&](Rigidbody* rb) { rb->SetConstraints(constraints); });
}

// The mask is passed on as given, not merged with an earlier one. To freeze both position and
// rotation, pass the combined mask to SetConstraints instead of calling both methods.
void EntityPhysics::FreezePosition() {
    SetConstraints(engine::FreezePosition);
}
void EntityPhysics::FreezeRotation() {
    SetConstraints(engine::FreezeRotation);
}
void EntityPhysics::UnfreezeAll() {
    SetConstraints(engine::RigidbodyConstraintsNone);
}

// Measures to each body's position, not to the surface of its colliders. With bodies at distances
// 2, 1 and 1 the second is returned.
Rigidbody* EntityPhysics::GetNearestLimb(Vector3 point) const {
    Rigidbody* best = nullptr;
    float bestDist = 0;
    for (const auto& r : Bodies) {
        Rigidbody* rb = r.Get();
        if (!rb) continue;
        const float d = glm::length(rb->Position() - point);
        if (!best || d < bestDist) {  // strictly nearer: ties stay with the earlier entry
            best = rb;
            bestDist = d;
        }
    }
    return best;
}

void EntityPhysics::AtFirstFrame() {
    PhysicsEntityLocator* locator = PhysicsEntityLocator::Instance();
    if (!locator) {
        // The list is a convenience for scene tools; an entity works without it.
        SS_LOG_WARN("EntityPhysics '{}': no PhysicsEntityLocator in the scene; not listed",
                    GetSceneObject()->Name());
        return;
    }
    locator->Register(this);
    // Set only after a real registration, so an entity that found no locator has nothing to undo
    // in WhenDestroyed.
    _registered = true;
}

void EntityPhysics::WhenDestroyed() {
    if (!_registered) return;
    // The locator may have been destroyed before this entity, in which case there is no list left
    // to leave.
    if (PhysicsEntityLocator* locator = PhysicsEntityLocator::Instance()) locator->Unregister(this);
    _registered = false;
}

// --- PhysicsEntityLocator ----------------------------------------------------------------------
void PhysicsEntityLocator::WhenCreated() {
    // The newest locator takes over with an empty list; entities registered with an earlier one
    // are not carried across.
    s_instance = this;
    Observers.clear();
}

void PhysicsEntityLocator::Register(EntityPhysics* entity) {
    if (!entity) return;
    // A linear search keeps an entity from being listed twice, which matters because Unregister
    // removes a single entry.
    for (const auto& r : Observers)
        if (r.Get() == entity) return;
    Observers.emplace_back(entity);
}

void PhysicsEntityLocator::Unregister(EntityPhysics* entity) {
    auto it = std::find_if(Observers.begin(), Observers.end(),
                           [&](const engine::Ref<EntityPhysics>& r) { return r.Get() == entity; });
    // An entity that is not listed, for example because it registered with an earlier locator, is
    // ignored.
    if (it != Observers.end()) Observers.erase(it);
}

}  // namespace game
