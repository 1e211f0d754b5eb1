/*
 * Enters the core framework's classes, from events and their listeners to variables and pools,
 * into the engine's reflection registry in a single call. EmojyConfig is the one configuration
 * asset here, and being registered is what lets the walks over configuration types reach it.
 */
#include "game/core/config/CoreGameTypes.h"

#include "engine/core/Reflection.h"
#include "game/core/config/EmojyConfig.h"
#include "game/core/config/ExtendedMonoBehavior.h"
#include "game/core/config/MainHandler.h"
#include "game/core/config/ObjectPool.h"
#include "game/core/events/GameEvents.h"

namespace game {

void RegisterCoreGameTypes() {
    using engine::RegisterType;
    RegisterType<EmojyConfig>();
    RegisterType<MainHandler>();
    RegisterType<MainEventListener>();
    RegisterType<CompositeCustomVoidListener>();
    RegisterType<CompositeCustomVoidListener::EventRecord>();
    RegisterType<CustomBoolListener>();
    RegisterType<CustomIntListener>();
    RegisterType<CustomVoidListener>();
    RegisterType<MainEventSender>();
    RegisterType<CustomVoidSender>();
    RegisterType<CustomBoolSender>();
    RegisterType<BoolEvent>();
    RegisterType<IntEvent>();
    RegisterType<VoidEvent>();
    RegisterType<BoolListener>();
    RegisterType<IntListener>();
    RegisterType<VoidListener>();
    RegisterType<VoidSender>();
    RegisterType<IntVariable>();
    RegisterType<FloatVariable>();
    RegisterType<PoolBeacon>();
    // BasePool and PoolInGame have protected constructors, so a concrete pool class such as this
    // one is registered instead.
    RegisterType<TransformPool>();
}

}  // namespace game
