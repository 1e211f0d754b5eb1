/*
 * Passes the core's reflected types to RegisterType one by one, with Object ahead of Component and
 * Component ahead of Behaviour, so these bases precede their derived types.
 */
#include "engine/core/CoreModule.h"

#include "engine/core/CallbackList.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"

namespace engine {

void RegisterCoreTypes() {
    RegisterType<Object>();
    RegisterType<SceneObject>();
    RegisterType<Component>();
    RegisterType<Transform>();
    RegisterType<Behaviour>();
    RegisterType<Behaviour>();
    RegisterType<DataAsset>();
    RegisterType<Prefab>();
    RegisterType<PersistentCall>();
}

}  // namespace engine
