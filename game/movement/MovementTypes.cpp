/*
 * Hands the concrete components for routes and for walking them to engine::RegisterType in a
 * single call; the abstract bases they derive from, such as MotionHandleBase and LookingAt, are
 * not passed.
 */
#include "game/movement/MovementTypes.h"

#include "engine/core/Reflection.h"
#include "game/movement/PathFollowing.h"
#include "game/movement/PathProviders.h"

namespace game {

void RegisterMovementTypes() {
    using engine::RegisterType;
    RegisterType<PositionsProvider>();
    RegisterType<SmoothPathRouter>();
    RegisterType<MoveToPath>();
    RegisterType<ManualNavigationController>();
    RegisterType<ManualMovementController>();
    RegisterType<TransformHandle>();
    RegisterType<RigidbodyHandle>();
    RegisterType<CharacterControllerHandle>();
    RegisterType<SmoothLookAtTarget>();
    RegisterType<MovementScreenBorder>();
}

}  // namespace game
