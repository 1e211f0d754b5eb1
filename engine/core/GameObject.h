// GameObject: a named node of a scene with a transform and components.
//
// Index
//   Create / Find            creating objects, finding them by name or path
//   AddComponent / Get...    components by type (dynamic_cast, so interfaces work too)
//   SetActive                own active flag; ActiveInHierarchy also needs every parent active
//   Layer, Tag               physics layer (0..31) and tag text
//   Instantiate              copies of templates (prefabs) or live objects, references remapped
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
  public:
    SS_CLASS(GameObject, Object)
    SS_FIELDS()
    SS_METHOD_LIST(b.template Method<&Self::SetActive>("SetActive");)

    // A new active object in the active scene (or under `parent`).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // "/Name" finds a root object of a loaded scene; "A/B" a path from a root; "Name" any active
    // object with that name.
    static GameObject* Find(std::string_view pathOrName);
    static GameObject* FindWithTag(std::string_view tag);
    static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);

    Transform* GetTransform() const { return _transform; }

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
        static_assert(std::is_same_v<typename T::Self, T>,
                      "declare SS_CLASS(Type, Base) in the component type");
        T* c = new T();
        if constexpr (std::is_base_of_v<MonoBehaviour, T>)
            static_cast<MonoBehaviour*>(c)->_hookMask = T::SsHookMask();
        Attach(c);
        return c;
    }
    // Adds a component created elsewhere (for instance from its class by name); takes ownership.
    Component* AddComponent(Component* c) {
        Attach(c);
        return c;
    }
    Component* AddComponentByName(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (Component* c : _components)
            if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyRequested()) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (Component* c : _components)
            if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyRequested()) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* ch : _transform->Children())
            if (T* t = ch->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        GetComponents(out);
        for (Transform* ch : _transform->Children())
            ch->GetGameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->Parent())
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<Component*>& Components() const { return _components; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    GameObject* Parent() const;
    Scene* GetScene() const;
    // Template objects (the contents of prefab assets) never run hooks and are in no scene.
    bool IsTemplate() const { return _isTemplate; }

  protected:
    void DestroyNow() override;

  private:
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Lifecycle;
    friend class Engine;
    friend class Prefabs;
    friend class Component;
    friend class Behaviour;
    GameObject();
    void Attach(Component* c);
    void RemoveComponent(Component* c);

    Transform* _transform = nullptr;
    std::vector<Component*> _components;  // [0] is the transform
    Scene* _scene = nullptr;              // set on roots; children ask their root
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _isTemplate = false;
    bool _constructing = false;  // being built by a loader or a clone: no hooks yet
    bool _dying = false;         // DestroyNow has begun: hooks may not activate it again
    int _layer = 0;
    std::string _tag = "Untagged";
};

// Copies a template or a live object with its children and components; references among them
// point to the copies. The copy is placed in the active scene (or under `parent`) and activated.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Copy of the object that holds `component`; returns the matching component of the copy.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr) {
    const Component* c = component;
    const GameObject* src = c->GetGameObject();
    int index = 0;
    for (Component* k : src->Components()) {
        if (k == c) break;
        ++index;
    }
    GameObject* copy = Instantiate(src, parent);
    return copy ? dynamic_cast<T*>(copy->Components().at(static_cast<size_t>(index))) : nullptr;
}
template <class T>
T* Instantiate(const T* component, Vector3 position, Quaternion rotation, Transform* parent = nullptr) {
    T* t = Instantiate(component, parent);
    if (t) t->GetTransform()->SetPositionAndRotation(position, rotation);
    return t;
}

namespace internal {
std::vector<GameObject*> LoadedRoots();  // roots of the active scene, then of the persistent one
}
// Live components of type T on (active) objects of the loaded scenes, in scene and hierarchy order.
template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
    for (GameObject* r : internal::LoadedRoots()) r->GetComponentsInChildren<T>(out, includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    std::vector<T*> found;
    FindObjectsOfType(found, includeInactive);
    return found.empty() ? nullptr : found.front();
}

// Component helpers that need GameObject ------------------------------------------------------
template <class T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject ? _gameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return _gameObject ? _gameObject->GetComponentInParent<T>() : nullptr;
}
template <class T>
void Component::GetComponents(std::vector<T*>& out) const {
    if (_gameObject) _gameObject->GetComponents(out);
}
template <class T>
void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (_gameObject) _gameObject->GetComponentsInChildren(out, includeInactive);
}

template <class F>
void MonoBehaviour::ForEachWithHook(GameObject* go, uint32_t bit, F&& f) {
    if (!go) return;
    // Copy: a hook may add or remove components.
    std::vector<Ref<Component>> comps(go->Components().begin(), go->Components().end());
    for (const Ref<Component>& r : comps) {
        auto* mb = dynamic_cast<MonoBehaviour*>(r.Get());
        if (!mb || !(mb->_hookMask & bit) || !mb->IsLiveEnabled() || mb->IsDestroyRequested()) continue;
        f(mb);
    }
}

}  // namespace engine
