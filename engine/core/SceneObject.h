// SceneObject: a named node of a scene with a transform and components.
//
// Index
//   Create / Find            creating objects, finding them by name or path
//   AddComponent / Get...    components by type (dynamic_cast, so interfaces work too; cached per
//                            dynamic type, see CachedCast)
//   SetActive                own active flag; ActiveInHierarchy also needs every parent active
//   Layer, Tag               physics layer (0..31) and tag text
//   Instantiate              copies of templates (prefabs) or live objects, references remapped
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CachedCast.h"
#include "engine/core/Component.h"
#include "engine/core/ScratchList.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class SceneObject : public Object {
  public:
    SS_CLASS(SceneObject, Object)
    SS_FIELDS()
    SS_METHOD_LIST(b.template Method<&Self::SetActive>("SetActive");)

    // A new active object in the active scene (or under `parent`).
    static SceneObject* Create(std::string name = "SceneObject", Transform* parent = nullptr);
    // "/Name" finds a root object of a loaded scene; "A/B" a path from a root; "Name" any active
    // object with that name.
    static SceneObject* Find(std::string_view pathOrName);
    static SceneObject* FindWithTag(std::string_view tag);
    static void FindSceneObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out);

    Transform* GetTransform() const { return _transform; }

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
        static_assert(std::is_same_v<typename T::Self, T>,
                      "declare SS_CLASS(Type, Base) in the component type");
        T* c = new T();
        if constexpr (std::is_base_of_v<Behaviour, T>)
            static_cast<Behaviour*>(c)->_hookMask = T::SsHookMask();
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
            if (auto* t = CachedCast<T>(c); t && !c->IsDestroyRequested()) return t;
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
            if (auto* t = CachedCast<T>(c); t && !c->IsDestroyRequested()) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* ch : _transform->Children())
            if (T* t = ch->GetSceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        GetComponents(out);
        for (Transform* ch : _transform->Children())
            ch->GetSceneObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* g = this; g; g = g->Parent())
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

    SceneObject* Parent() const;
    Scene* GetScene() const;
    // Template objects (the contents of prefab assets) never run hooks and are in no scene.
    bool IsTemplate() const { return _isTemplate; }

  protected:
    void DestroyNow() override;

  private:
    friend class Transform;
    friend class Scene;
    friend class SceneLoader;
    friend class Lifecycle;
    friend class Engine;
    friend class Prefabs;
    friend class Component;
    friend class Behaviour;
    SceneObject();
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
SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr,
                         bool worldPositionStays = false);
SceneObject* Instantiate(const SceneObject* original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
// Copy of the object that holds `component`; returns the matching component of the copy.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr) {
    const Component* c = component;
    const SceneObject* src = c->GetSceneObject();
    int index = 0;
    for (Component* k : src->Components()) {
        if (k == c) break;
        ++index;
    }
    SceneObject* copy = Instantiate(src, parent);
    return copy ? dynamic_cast<T*>(copy->Components().at(static_cast<size_t>(index))) : nullptr;
}
template <class T>
T* Instantiate(const T* component, Vector3 position, Quaternion rotation, Transform* parent = nullptr) {
    T* t = Instantiate(component, parent);
    if (t) t->GetTransform()->SetPositionAndRotation(position, rotation);
    return t;
}

namespace internal {
std::vector<SceneObject*> LoadedRoots();  // roots of the active scene, then of the persistent one
}
// Live components of type T on (active) objects of the loaded scenes, in scene and hierarchy order.
template <class T>
void FindAll(std::vector<T*>& out, bool includeInactive = false) {
    for (SceneObject* r : internal::LoadedRoots()) r->GetComponentsInChildren<T>(out, includeInactive);
}
template <class T>
T* FindFirst(bool includeInactive = false) {
    std::vector<T*> found;
    FindAll(found, includeInactive);
    return found.empty() ? nullptr : found.front();
}

// Component helpers that need SceneObject ------------------------------------------------------
template <class T>
T* Component::GetComponent() const {
    return _sceneObject ? _sceneObject->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _sceneObject ? _sceneObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return _sceneObject ? _sceneObject->GetComponentInParent<T>() : nullptr;
}
template <class T>
void Component::GetComponents(std::vector<T*>& out) const {
    if (_sceneObject) _sceneObject->GetComponents(out);
}
template <class T>
void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (_sceneObject) _sceneObject->GetComponentsInChildren(out, includeInactive);
}

template <class F>
void Behaviour::ForEachWithHook(SceneObject* go, uint32_t bit, F&& f) {
    if (!go) return;
    // Copy: a hook may add or remove components.
    ScratchList<Ref<Component>> comps(go->Components().begin(), go->Components().end());
    for (const Ref<Component>& r : comps) {
        auto* mb = dynamic_cast<Behaviour*>(r.Get());
        if (!mb || !(mb->_hookMask & bit) || !mb->IsLiveEnabled() || mb->IsDestroyRequested()) continue;
        f(mb);
    }
}

}  // namespace engine
