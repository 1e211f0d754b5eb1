#include "engine/core/CoreModule.h"

#include "engine/core/CallbackList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

namespace engine {

void RegisterCoreTypes() {
    RegisterType<Object>();
    RegisterType<GameObject>();
    RegisterType<Component>();
    RegisterType<Transform>();
    RegisterType<Behaviour>();
    RegisterType<MonoBehaviour>();
    RegisterType<ScriptableObject>();
    RegisterType<Prefab>();
    RegisterType<PersistentCall>();
}

}  // namespace engine
