// Plain singletons and the singleton marker.
//
// Index
//   Singleton<T>           a plain object created on first use of Instance (T's default constructor)
//   SerializableSingleton<T>  an instance registered from outside, with a Registered event
//   SingletonAttribute     marks reflected classes as singletons (inherited) and lists them
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "game/core/events/TypeName.h"

namespace game {

template <class T>
class Singleton {
  public:
    static T* Instance() {
        if (!_instance) _instance = std::make_unique<T>();
        return _instance.get();
    }

  private:
    static inline std::unique_ptr<T> _instance;
};

template <class T>
class SerializableSingleton {
  public:
    static inline engine::Event<T*> Registered;
    static const std::string& className() {
        static const std::string name = ShortTypeName(FullTypeName<T>());
        return name;
    }
    static T* Instance() { return _internalInstance; }

    // Stores the instance and hands it to T::Save (empty unless T declares its own).
    static void RegisterInternal(T* instance) {
        _internalInstance = instance;
        T::Save(instance);
    }
    static void InvokeRegistrationCallback(T* instance) {
        if (!Registered.Empty()) Registered.Invoke(instance);
    }
    // No generic way to create one: yields none.
    static bool TryCreate(T*& out) {
        out = nullptr;
        return false;
    }
    static void Save(T* instance) { (void)instance; }

  protected:
    static inline T* _internalInstance = nullptr;
};

class SingletonAttribute {
  public:
    // Marks a reflected class; classes deriving from it count as marked too.
    template <class T>
    static void Mark() {
        Marked().push_back(&engine::ClassOf<T>());
    }
    // Short names of the registered concrete classes that carry the marker, by name.
    static std::vector<std::string> GetListOfSingletonClassNames();

  private:
    static std::vector<const engine::ClassInfo*>& Marked();
};

}  // namespace game
