/*
 * Applies per-bone settings to a ragdoll and switches its bodies between kinematic and simulated.
 * The handler goes from each Bone to its BonePhysics and on to the rigidbody, choosing bones by
 * ragdollType. Constraints saved at the first frame are what the activation methods put back
 * later, so switching bones before then uses the field's earlier value.
 */
#include "game/combat/BonePhysics.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace game {

using engine::Rigidbody;

namespace {
bool Contains(const std::vector<BoneType>& list, BoneType t) {
    return std::find(list.begin(), list.end(), t) != list.end();
}
}  // namespace

// --- Bone --------------------------------------------------------------------------------------
void Bone::Reset() {
    _physics = GetComponentInChildren<BonePhysics>(true);
}
void Bone::WhenCreated() {
    if (!_physics.WasAssigned()) Reset();
}

// --- BonePhysics -------------------------------------------------------------------------------
void BonePhysics::Reset() {
    mainHandler = GetComponentInParent<RagdollHandler>();
    attachedRigidbody = GetComponent<Rigidbody>();
    attachedJoint = GetComponent<engine::CharacterJoint>();
    _collider = GetComponent<engine::Collider>();
}

void BonePhysics::WhenCreated() {
    // Reset overwrites all four references, so it runs only when none was assigned; a partly wired
    // bone keeps its wiring and its gaps.
    if (!mainHandler.WasAssigned() && !attachedRigidbody.WasAssigned() && !attachedJoint.WasAssigned() &&
        !_collider.WasAssigned())
        Reset();
}

void BonePhysics::AtFirstFrame() {
    if (Rigidbody* rb = attachedRigidbody.Get()) constraints = rb->Constraints();
}

void BonePhysics::SetParameters(const RagdollBoneParameters* p) {
    if (!p) return;
    // Body, collider and joint are each optional, so a bone without a joint still gets its mass
    // and material.
    if (Rigidbody* rb = attachedRigidbody.Get()) {
        rb->SetMass(p->mass);
        rb->SetDrag(p->drag);
        rb->SetAngularDrag(p->angularDrag);
        rb->SetUseGravity(p->useGravity);
    }
    if (engine::Collider* c = _collider.Get()) c->SetMaterial(p->physicsMaterial.Get());
    if (engine::CharacterJoint* j = attachedJoint.Get()) {
        j->SetSwing1Limit(p->swing1.Get());
        j->SetSwing2Limit(p->swing2.Get());
        j->SetLowTwistLimit(p->lowTwist.Get());
        j->SetHighTwistLimit(p->highTwist.Get());
    }
}

// --- RagdollHandler ----------------------------------------------------------------------------
template <class F>
static void ForBoneBodies(const std::vector<engine::Ref<Bone>>& bones, F&& f) {
    // Bones with a missing link anywhere in the chain are skipped, so the callbacks can take
    // references.
    for (const auto& b : bones) {
        BonePhysics* bp = b ? b->Physics() : nullptr;
        Rigidbody* rb = bp ? bp->attachedRigidbody.Get() : nullptr;
        if (rb) f(*bp, *rb);
    }
}

void RagdollHandler::ActivateAny(const std::vector<BoneType>& elements) {
    ForBoneBodies(bones, [&](BonePhysics& bp, Rigidbody& rb) {
        // With only Head listed, the head becomes simulated and the rest kinematic; an empty list
        // makes them all kinematic. Constraints are untouched, so rotation frozen by
        // ActivateAnyRotate stays frozen.
        rb.SetIsKinematic(!Contains(elements, bp.ragdollType));
    });
}

void RagdollHandler::ActivateAnyRotate(const std::vector<BoneType>& elements) {
    ForBoneBodies(bones, [&](BonePhysics& bp, Rigidbody& rb) {
        rb.SetConstraints(Contains(elements, bp.ragdollType) ? bp.constraints : engine::FreezeRotation);
        rb.SetIsKinematic(false);
    });
}

void RagdollHandler::ActivateAll() {
    ForBoneBodies(bones, [](BonePhysics& bp, Rigidbody& rb) {
        rb.SetIsKinematic(false);
        rb.SetConstraints(bp.constraints);
    });
}

void RagdollHandler::DeactivateAll() {
    ForBoneBodies(bones, [](BonePhysics& bp, Rigidbody& rb) {
        // Restoring the constraints here too undoes an earlier rotation freeze, so the bones do
        // not carry it into their next activation.
        rb.SetIsKinematic(true);
        rb.SetConstraints(bp.constraints);
    });
}

void RagdollHandler::SetParameters(RagdollBodyParameters* parameters) {
    // Null is stored as well, but the bones then keep the values they last received.
    _parameters = parameters;
    if (!parameters) return;
    for (const auto& b : bones) {
        BonePhysics* bp = b ? b->Physics() : nullptr;
        if (!bp) continue;
        for (const RagdollBoneParameters& entry : parameters->data)
            if (entry.type == bp->ragdollType) {
                bp->SetParameters(&entry);
                // The first record of a matching type wins; a bone without a matching record is
                // left as it is.
                break;
            }
    }
}

}  // namespace game
