/*
 * Fills a new asset with one entry per listed bone type, pelvis first and head last; each keeps
 * the default mass of 3.125, so the eleven bones weigh 34.375 together.
 */
#include "game/combat/RagdollBodyParameters.h"

namespace game {

RagdollBodyParameters::RagdollBodyParameters() {
    const BoneType order[] = {BoneType::Pelvis,      BoneType::LeftHips,  BoneType::LeftKnee,
                              BoneType::RightHips,   BoneType::RightKnee, BoneType::LeftArm,
                              BoneType::LeftElbow,   BoneType::RightArm,  BoneType::RightElbow,
                              BoneType::MiddleSpine, BoneType::Head};
    for (BoneType t : order) {
        RagdollBoneParameters p;
        p.type = t;
        data.push_back(p);
    }
}

}  // namespace game
