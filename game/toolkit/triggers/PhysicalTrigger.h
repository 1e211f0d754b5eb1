// PhysicalTrigger: a trigger fired by physical contacts whose other collider meets every condition.
//
// Index
//   PhysicalTrigger                 conditions, Process(other), Enable / Disable
//   ColliderTrigger{Enter,Exit,Stay}Trigger   the trigger volume of the collider on the same object
//                                   (made a trigger volume when the component is created);
//                                   Enable / Disable switch that collider
//   Collision{Enter,Exit,Stay}Trigger         physical collisions; Enable / Disable switch the component
//   BoxTrigger                      an axis-aligned box of _size around its object, checked every physics
//                                   step: fires once for each collider that comes into the box and meets
//                                   the conditions (again only after it left); needs no collider of its own
#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/toolkit/triggers/MonoTrigger.h"
#include "game/toolkit/triggers/PhysicalCondition.h"

namespace game {

class PhysicalTrigger : public MonoTrigger {
  public:
    SS_CLASS(PhysicalTrigger, MonoTrigger)
    SS_FIELDS(_conditions)

    std::vector<engine::Poly<PhysicalCondition>>& Conditions() { return _conditions; }
    // Fires the action unless a condition is not met for `other` (no conditions: always).
    void Process(engine::Collider* other);
    virtual void Enable() = 0;
    virtual void Disable() = 0;

  private:
    std::vector<engine::Poly<PhysicalCondition>> _conditions;
};

class ColliderTrigger : public PhysicalTrigger {
  public:
    SS_CLASS(ColliderTrigger, PhysicalTrigger)
    SS_FIELDS()
    void Enable() override;
    void Disable() override;
    void WhenCreated() override { Volume(); }

  protected:
    // The collider on this object, made a trigger volume on first use.
    engine::Collider* Volume();

  private:
    engine::Ref<engine::Collider> _collider;
};

class ColliderTriggerEnterTrigger : public ColliderTrigger {
  public:
    SS_CLASS(ColliderTriggerEnterTrigger, ColliderTrigger)
    SS_FIELDS()
    void OverlapBegins(engine::Collider* other) override { Process(other); }
};

class ColliderTriggerExitTrigger : public ColliderTrigger {
  public:
    SS_CLASS(ColliderTriggerExitTrigger, ColliderTrigger)
    SS_FIELDS()
    // Only a collider that moved out has left; one switched off or destroyed inside has not.
    void OverlapEnds(engine::Collider* other) override;
};

class ColliderTriggerStayTrigger : public ColliderTrigger {
  public:
    SS_CLASS(ColliderTriggerStayTrigger, ColliderTrigger)
    SS_FIELDS()
    void OverlapStays(engine::Collider* other) override { Process(other); }
};

class CollisionTrigger : public PhysicalTrigger {
  public:
    SS_CLASS(CollisionTrigger, PhysicalTrigger)
    SS_FIELDS()
    void Enable() override { SetEnabled(true); }
    void Disable() override { SetEnabled(false); }
};

class CollisionEnterTrigger : public CollisionTrigger {
  public:
    SS_CLASS(CollisionEnterTrigger, CollisionTrigger)
    SS_FIELDS()
    void ContactBegins(const engine::Collision& c) override { Process(c.collider); }
};

class CollisionExitTrigger : public CollisionTrigger {
  public:
    SS_CLASS(CollisionExitTrigger, CollisionTrigger)
    SS_FIELDS()
    // Only a separation ends the collision; the other side switched off or destroyed does not.
    void ContactEnds(const engine::Collision& c) override;
};

class CollisionStayTrigger : public CollisionTrigger {
  public:
    SS_CLASS(CollisionStayTrigger, CollisionTrigger)
    SS_FIELDS()
    void ContactStays(const engine::Collision& c) override { Process(c.collider); }
};

class BoxTrigger : public PhysicalTrigger {
  public:
    SS_CLASS(BoxTrigger, PhysicalTrigger)
    SS_FIELDS(_size)
    void SetSize(engine::Vector3 s) { _size = s; }
    void Enable() override {}
    void Disable() override {}
    void EachPhysicsStep() override;
    // Colliders found in the box at the last step.
    const std::vector<engine::Ref<engine::Collider>>& Inside() const { return _inside; }

  private:
    engine::Vector3 _size{1, 1, 1};
    std::vector<engine::Ref<engine::Collider>> _inside;
};

}  // namespace game
