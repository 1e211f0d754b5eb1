// Bone, BonePhysics and RagdollHandler: per-bone physical tuning of a ragdoll by bone type and
// switching chosen bones between kinematic and simulated (bound to editor reactions and tools).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BoneType.h"
#include "game/combat/RagdollBodyParameters.h"

namespace game {

class RagdollHandler;
class BonePhysics;

// Marks one bone of a ragdoll.
class Bone : public engine::Behaviour {
  public:
    SS_CLASS(Bone, engine::Behaviour)
    SS_FIELDS(_physics)
    BonePhysics* Physics() const { return _physics.Get(); }
    void SetPhysics(BonePhysics* p) { _physics = p; }
    // Fills Physics with the BonePhysics of this object or its children (what adding the
    // component does in the editor; done on WhenCreated when it was left unset).
    void Reset();
    void WhenCreated() override;

  private:
    engine::Ref<BonePhysics> _physics;
};

class BonePhysics : public engine::Behaviour {
  public:
    SS_CLASS(BonePhysics, engine::Behaviour)
    SS_FIELDS(mainHandler, ragdollType, attachedRigidbody, attachedJoint, _collider, constraints)

    engine::Ref<RagdollHandler> mainHandler;
    BoneType ragdollType = BoneType::Pelvis;
    engine::Ref<engine::Rigidbody> attachedRigidbody;
    engine::Ref<engine::CharacterJoint> attachedJoint;
    engine::Ref<engine::Collider> _collider;
    int constraints = engine::RigidbodyConstraintsNone;  // saved at start

    // Applies a bone record: body values, the collider's material and the joint limits.
    void SetParameters(const RagdollBoneParameters* parameters);
    // Fills the handler from the parents and the body, joint and collider from this object.
    void Reset();

    void WhenCreated() override;
    void AtFirstFrame() override;
};

class RagdollHandler : public engine::Behaviour {
  public:
    SS_CLASS(RagdollHandler, engine::Behaviour)
    SS_FIELDS(mainRigidbody, bones, _parameters)

    engine::Ref<engine::Rigidbody> mainRigidbody;
    std::vector<engine::Ref<Bone>> bones;
    engine::Ref<RagdollBodyParameters> _parameters;

    // Bones whose type is listed are simulated, the others kinematic.
    void ActivateAny(const std::vector<BoneType>& elements);
    // Listed bones keep their saved constraints, the others cannot turn; all are simulated.
    void ActivateAnyRotate(const std::vector<BoneType>& elements);
    void ActivateAll();
    void DeactivateAll();
    void SetParameters(RagdollBodyParameters* parameters);
    RagdollBodyParameters* Parameters() const { return _parameters.Get(); }
};

}  // namespace game
