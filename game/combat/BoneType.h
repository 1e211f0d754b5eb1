// Bone types of a ragdoll skeleton.
#pragma once

#include "engine/core/Reflection.h"

namespace game {
// Keys that match a ragdoll's bones to their parameter records and to the lists of bones to
// activate; the numbers are explicit, so reordering the lines changes no value.
enum class BoneType : int {
    Pelvis = 0,
    LeftHips = 1,
    LeftKnee = 2,
    LeftFoot = 3,
    RightHips = 4,
    RightKnee = 5,
    RightFoot = 6,
    LeftArm = 7,
    LeftElbow = 8,
    RightArm = 9,
    RightElbow = 10,
    MiddleSpine = 11,
    Head = 12,
};
}  // namespace game
SS_ENUM_NAMES(game::BoneType, Pelvis, LeftHips, LeftKnee, LeftFoot, RightHips, RightKnee, RightFoot, LeftArm,
              LeftElbow, RightArm, RightElbow, MiddleSpine, Head)
