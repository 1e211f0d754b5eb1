// SingletonUtility: the persistent root "Singletons" that keep-alive singletons live under, its
// named children, and a process-wide map of lazily created singleton objects by type.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace game {

class SingletonUtility {
  public:
    static constexpr const char* RootSingletonName = "Singletons";

    // The root object "Singletons" (found at "/Singletons" or created), kept across scene loads.
    static engine::Transform* GetSingletonContainer();
    // The direct child of the root with that name, created if there is none.
    static engine::Transform* GetOrCreateSingletonChildObject(const std::string& name);

    // The object stored for T, created with `creator` on first request. Null if the stored object
    // is not a T. An entry whose object was destroyed is created afresh.
    template <class T>
    static T* GetInstance(const std::function<engine::Object*()>& creator) {
        std::lock_guard<std::recursive_mutex> lock(InstancesLock);
        engine::Ref<engine::Object>& entry = Instances()[std::type_index(typeid(T))];
        if (!entry && creator) entry.Reset(creator());
        return dynamic_cast<T*>(entry.Get());
    }

    static std::unordered_map<std::type_index, engine::Ref<engine::Object>>& Instances();
    // The game is single-threaded; the lock only guards the check-then-create step against
    // re-entry from the creator.
    static inline std::recursive_mutex InstancesLock;

  private:
    static inline engine::Ref<engine::SceneObject> _singletonRoot;
};

}  // namespace game
