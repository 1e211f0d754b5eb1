// Physical values of ragdoll bones by bone type: LimitSettings, RagdollBoneParameters and the
// data asset RagdollBodyParameters.
#pragma once

#include <vector>

#include "engine/core/Resources.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "game/combat/BoneType.h"

namespace game {

struct LimitSettings : public engine::Reflectable {
    SS_CLASS(LimitSettings, engine::Reflectable)
    SS_FIELDS(limit, bounciness, contactDistance)
    float limit = 0;
    float bounciness = 0;
    float contactDistance = 0;
    engine::SoftJointLimit Get() const { return engine::SoftJointLimit(limit, bounciness, contactDistance); }
};

struct RagdollBoneParameters : public engine::Reflectable {
    SS_CLASS(RagdollBoneParameters, engine::Reflectable)
    SS_FIELDS(type, mass, drag, angularDrag, useGravity, physicsMaterial, lowTwist, highTwist, swing1, swing2)
    BoneType type = BoneType::Pelvis;
    float mass = 3.125f;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    engine::Ref<engine::PhysicMaterial> physicsMaterial;
    LimitSettings lowTwist;
    LimitSettings highTwist;
    LimitSettings swing1;
    LimitSettings swing2;
};

class RagdollBodyParameters : public engine::DataAsset {
  public:
    SS_CLASS(RagdollBodyParameters, engine::DataAsset)
    SS_FIELDS(data)
    // A new asset lists the eleven bones of a mannequin (no feet) with default values.
    RagdollBodyParameters();
    std::vector<RagdollBoneParameters> data;
};

}  // namespace game
