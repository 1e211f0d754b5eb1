// PhysicBodyBase: a physical body seen through velocities and a per-step hook;
// RigidbodyPhysicBodyWrapper reads and writes them on a rigid body.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class PhysicBodyBase : public engine::Behaviour {
  public:
    SS_CLASS(PhysicBodyBase, engine::Behaviour)
    SS_FIELDS(rb)

    engine::Ref<engine::Rigidbody> rb;

    virtual engine::Vector3 Velocity() const = 0;
    virtual void SetVelocity(engine::Vector3 v) = 0;
    virtual engine::Vector3 AngularVelocity() const = 0;
    virtual void SetAngularVelocity(engine::Vector3 w) = 0;
    // One step of the body's own behaviour, run each physics step (and by PhysicStep).
    void PhysicStep() { PhysicStepInternal(engine::Time::FixedDeltaTime()); }
    virtual void OnEnterToWater() {}
    // Contact points of the collisions since the last step.
    const std::vector<engine::Vector3>& CollisionPoints() const { return _collisionPoints; }

    void EachPhysicsStep() override { PhysicStep(); }
    void ContactBegins(const engine::Collision& c) override { OnPhysicCollision(c); }
    void ContactStays(const engine::Collision& c) override { OnPhysicCollision(c); }

  protected:
    virtual void PhysicStepInternal(float dt) {
        (void)dt;
        _collisionPoints.clear();
    }
    virtual void OnPhysicCollision(const engine::Collision& c) {
        for (const engine::ContactPoint& p : c.contacts) _collisionPoints.push_back(p.point);
    }
    std::vector<engine::Vector3> _collisionPoints;
};

class RigidbodyPhysicBodyWrapper : public PhysicBodyBase {
  public:
    SS_CLASS(RigidbodyPhysicBodyWrapper, PhysicBodyBase)
    SS_FIELDS()
    engine::Vector3 Velocity() const override;
    void SetVelocity(engine::Vector3 v) override;
    engine::Vector3 AngularVelocity() const override;
    void SetAngularVelocity(engine::Vector3 w) override;
    void WhenCreated() override;
};

}  // namespace game
