// EntityPhysics: the rigid bodies and colliders of one physical entity (an enemy's body parts)
// with batch operations over them, and PhysicsEntityLocator, the scene-wide list of them.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class EntityPhysics : public engine::Behaviour {
  public:
    SS_CLASS(EntityPhysics, engine::Behaviour)
    SS_FIELDS(Bodies, Colliders)
    // For the ragdoll's reactions: parts collide only while they are simulated.
    SS_METHODS(SetActiveColliders)

    std::vector<engine::Ref<engine::Rigidbody>> Bodies;
    std::vector<engine::Ref<engine::Collider>> Colliders;

    // Simulated with gravity and colliders on / kinematic without gravity and colliders off.
    void Enable();
    void Disable();
    void SetKinematic(bool active);
    void SetGravity(bool active);
    void SetActiveColliders(bool active);
    void SetVelocity(engine::Vector3 velocity);
    void AddForce(engine::Vector3 force, engine::ForceMode mode);
    void ResetVelocity();
    void SetConstraints(int constraints);
    void FreezePosition();
    void FreezeRotation();
    void UnfreezeAll();
    // The entry of Bodies nearest to `point` (the first of equally near ones), or null.
    engine::Rigidbody* GetNearestLimb(engine::Vector3 point) const;
    virtual void Reset() {}

    void AtFirstFrame() override;
    void WhenDestroyed() override;

  private:
    bool _registered = false;
};

class PhysicsEntityLocator : public engine::Behaviour {
  public:
    SS_CLASS(PhysicsEntityLocator, engine::Behaviour)
    SS_FIELDS()

    // The last locator created (empty once it is destroyed).
    static PhysicsEntityLocator* Instance() { return s_instance.Get(); }
    std::vector<engine::Ref<EntityPhysics>> Observers;

    void Register(EntityPhysics* entity);
    void Unregister(EntityPhysics* entity);

    void WhenCreated() override;

  private:
    static inline engine::Ref<PhysicsEntityLocator> s_instance;
};

}  // namespace game
