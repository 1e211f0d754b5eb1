/*
 * Forwards velocity reads and writes to a rigid body, logging a warning when there is none.
 */
#include "game/toolkit/trajectory/PhysicBodyBase.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {

void RigidbodyPhysicBodyWrapper::WhenCreated() {
    // A reference assigned beforehand is kept; otherwise the body on the same object is used.
    if (!rb.WasAssigned()) rb = GetComponent<engine::Rigidbody>();
}

engine::Vector3 RigidbodyPhysicBodyWrapper::Velocity() const {
    if (engine::Rigidbody* r = rb.Get()) return r->Velocity();
    // A missing body reads as zero, the same as one at rest, so the log is what tells them apart.
    SS_LOG_WARN("velocity get");
    return engine::Vector3(0);
}

void RigidbodyPhysicBodyWrapper::SetVelocity(engine::Vector3 v) {
    if (engine::Rigidbody* r = rb.Get())
        r->SetVelocity(v);
    else
        SS_LOG_WARN("velocity set");
}

engine::Vector3 RigidbodyPhysicBodyWrapper::AngularVelocity() const {
    if (engine::Rigidbody* r = rb.Get()) return r->AngularVelocity();
    SS_LOG_WARN("angular velocity get");
    return engine::Vector3(0);
}

void RigidbodyPhysicBodyWrapper::SetAngularVelocity(engine::Vector3 w) {
    if (engine::Rigidbody* r = rb.Get())
        r->SetAngularVelocity(w);
    else
        SS_LOG_WARN("angular velocity set");
}

}  // namespace game
