// ComponentStorage: maps scene objects (by identity) to one component of a given type, so pooled
// objects find their parts without searching.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/core/SceneObject.h"

namespace game {

template <class T>
struct ComponentSaver;

class ComponentStorage {
  public:
    struct SaverBase {
        virtual ~SaverBase() = default;
    };

    // Stores the component under its object's identity unless a live entry is there already
    // (the first stays).
    template <class T>
    static void Add(T* component) {
        if (!component || !component->GetSceneObject()) return;
        auto& map = Saver<T>(true)->components;
        engine::Ref<T>& slot = map[GetId(component->GetSceneObject())];
        if (!slot) slot.Reset(component);
    }

    static int GetId(const engine::SceneObject* go) { return go ? go->SerialNumber() : 0; }

    template <class T>
    static T* GetElement(int id) {
        ComponentSaver<T>* s = Saver<T>(false);
        if (!s) return nullptr;
        auto it = s->components.find(id);
        return it == s->components.end() ? nullptr : it->second.Get();
    }
    template <class T>
    static T* GetElement(const engine::SceneObject* go) {
        return GetElement<T>(GetId(go));
    }
    template <class T>
    static T* GetElement(const engine::Component* c) {
        return c ? GetElement<T>(c->GetSceneObject()) : nullptr;
    }

    template <class T>
    static void Remove(int id) {
        if (ComponentSaver<T>* s = Saver<T>(false)) s->components.erase(id);
    }
    template <class T>
    static void Remove(const engine::SceneObject* go) {
        Remove<T>(GetId(go));
    }
    template <class T>
    static void Remove(const engine::Component* c) {
        if (c) Remove<T>(c->GetSceneObject());
    }

    // Component type -> its saver; created when the class is first used.
    static std::unordered_map<std::type_index, std::unique_ptr<SaverBase>>& storage();

  private:
    template <class T>
    static ComponentSaver<T>* Saver(bool create);
};

template <class T>
struct ComponentSaver : ComponentStorage::SaverBase {
    std::unordered_map<int, engine::Ref<T>> components;  // scene-object identity -> component
};

template <class T>
ComponentSaver<T>* ComponentStorage::Saver(bool create) {
    auto& map = storage();
    auto it = map.find(std::type_index(typeid(T)));
    if (it != map.end()) return static_cast<ComponentSaver<T>*>(it->second.get());
    if (!create) return nullptr;
    auto saver = std::make_unique<ComponentSaver<T>>();
    ComponentSaver<T>* raw = saver.get();
    map.emplace(std::type_index(typeid(T)), std::move(saver));
    return raw;
}

}  // namespace game
