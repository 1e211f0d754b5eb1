/*
 * Registers the component and data types behind ragdolls and entity physics with the engine; the
 * combat types have a registration function of their own.
 */
#include "game/combat/CombatPhysicsTypes.h"

#include "game/combat/BonePhysics.h"
#include "game/combat/EntityPhysics.h"
#include "game/combat/Ragdoll.h"
#include "game/combat/RagdollBodyParameters.h"

namespace game {

void RegisterCombatPhysicsTypes() {
    engine::RegisterType<EntityPhysics>();
    engine::RegisterType<PhysicsEntityLocator>();
    engine::RegisterType<Ragdoll>();
    engine::RegisterType<RagdollBodyParameters>();
    engine::RegisterType<Bone>();
    engine::RegisterType<BonePhysics>();
    engine::RegisterType<RagdollHandler>();
}

}  // namespace game
