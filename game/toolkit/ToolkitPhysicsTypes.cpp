/*
 * Lists the toolkit's physics classes for the engine's type registration, one RegisterType call
 * per class and no state of its own. A class added to the toolkit needs its own line here, since
 * nothing in the function finds classes by itself.
 */
#include "game/toolkit/ToolkitPhysicsTypes.h"

#include "game/toolkit/obstacles/DynamicObstacle.h"
#include "game/toolkit/states/StateMachine.h"
#include "game/toolkit/trajectory/PhysicBodyBase.h"
#include "game/toolkit/trajectory/PhysicCalculatedBody.h"
#include "game/toolkit/trajectory/TrajectoryConfig.h"
#include "game/toolkit/trajectory/TrajectoryDisplay.h"

namespace game {

void RegisterToolkitPhysicsTypes() {
    engine::RegisterType<TrajectoryConfig>();
    engine::RegisterType<PhysicCalculatedBody>();
    engine::RegisterType<PhysicReact>();
    engine::RegisterType<RigidbodyPhysicBodyWrapper>();
    engine::RegisterType<TrajectoryDisplay>();
    engine::RegisterType<TrajectoryCallOptimazed>();
    engine::RegisterType<DynamicObstacle>();
    // The two concrete moving types that a DynamicObstacle can hold. Their base DynamicMovingType
    // is not listed; its Update is pure virtual, so it has no instances.
    engine::RegisterType<Moving>();
    engine::RegisterType<Rotating>();
    engine::RegisterType<ObstacleMultiplySpeed>();
    engine::RegisterType<State>();
    engine::RegisterType<StateMachineBehaviour>();
}

}  // namespace game
