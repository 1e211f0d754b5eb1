/*
 * Creates, activates, finds, copies and destroys the nodes of a scene tree. A new node first joins
 * its parent or the active scene, and only then does Lifecycle activate it, so it already has its
 * place in the tree when that happens. Template objects skip activation in creation, attachment
 * and SetActive alike. Code run during destruction may itself destroy objects, so that path checks
 * ids and walks scratch copies instead of trusting live pointers and lists.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject() {
    _transform = new Transform();
    _transform->_sceneObject = this;
    _components.push_back(_transform);
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    auto* go = new SceneObject();
    go->SetName(std::move(name));
    go->_constructing = true;
    if (parent) {
        go->_transform->_parent = parent;
        parent->_children.push_back(go->_transform);
        // An object made under a template becomes part of that template, so the test below never
        // activates it.
        go->_isTemplate = parent->GetSceneObject()->_isTemplate;
    } else {
        SceneLoader::ActiveScene()->AddRoot(go);
    }
    go->_constructing = false;
    // Under an inactive parent the new object stays inactive in the hierarchy, although its own
    // _activeSelf is already true.
    if (!go->_isTemplate && (!parent || parent->GetSceneObject()->_activeInHierarchy))
        Lifecycle::Activate(go);
    return go;
}

SceneObject* SceneObject::Parent() const {
    Transform* p = _transform->Parent();
    return p ? p->GetSceneObject() : nullptr;
}

// Only roots carry _scene, so the walk climbs to the top first. The result is null when that root
// belongs to no scene.
Scene* SceneObject::GetScene() const {
    const SceneObject* g = this;
    while (g->Parent()) g = g->Parent();
    return g->_scene;
}

void SceneObject::Attach(Component* c) {
    // A type without its own SS_CLASS reports the class info of its base, so the recorded C++ type
    // differs from the real one. This is only logged; the component is still attached.
    if (c->GetClass().cppType && *c->GetClass().cppType != typeid(*c))
        SS_LOG_ERROR("component type {} on '{}' lacks SS_CLASS: it cannot be copied or saved",
                     typeid(*c).name(), Name());
    c->_sceneObject = this;
    _components.push_back(c);
    // The AddComponent template and AddComponentByName set the mask beforehand. This fills it in
    // for a component created elsewhere, before EnableComponent can run.
    if (auto* mb = dynamic_cast<Behaviour*>(c); mb && mb->_hookMask == 0)
        mb->_hookMask = c->GetClass().hookMask;
    // While the object is being built, is a template or is inactive, the component is only stored.
    if (!_constructing && !_isTemplate && _activeInHierarchy) Lifecycle::EnableComponent(c);
}

// Returns null, with an error logged, for a name that is unknown, has no create function or does
// not derive from Component.
Component* SceneObject::AddComponentByName(std::string_view typeName) {
    const ClassInfo* ci = FindClass(typeName);
    if (!ci || !ci->create || !ci->IsA(ClassOf<Component>())) {
        SS_LOG_ERROR("cannot add component '{}': not a registered component type", typeName);
        return nullptr;
    }
    auto* c = dynamic_cast<Component*>(ci->create());
    if (auto* mb = dynamic_cast<Behaviour*>(c)) mb->_hookMask = ci->hookMask;
    Attach(c);
    return c;
}

// Only unlinks the component from this object; nothing is deleted here.
void SceneObject::RemoveComponent(Component* c) {
    _components.erase(std::remove(_components.begin(), _components.end(), c), _components.end());
    c->_sceneObject = nullptr;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // The flag is recorded even for templates and objects under construction, but no hooks follow
    // from it.
    if (_constructing || _isTemplate) return;
    SceneObject* p = Parent();
    // Setting a child active under an inactive parent gives now = false while _activeInHierarchy
    // is also false, so neither branch runs and only _activeSelf changes.
    bool now = active && (!p || p->_activeInHierarchy);
    if (now && !_activeInHierarchy)
        Lifecycle::Activate(this);
    else if (!now && _activeInHierarchy)
        Lifecycle::Deactivate(this);
}

void SceneObject::DestroyNow() {
    // Code called below may delete this object. The id is a local copy and can still be checked
    // afterwards, whereas reading a member could touch freed memory.
    ObjectId self = Id();
    _destroyRequested = true;
    _dying = true;
    if (_activeInHierarchy) Lifecycle::Deactivate(this);
    if (!Object::IsAlive(self)) return;
    // Children first, so that a child's WhenDestroyed still finds its parent alive.
    ScratchList<Ref<SceneObject>> kids;
    // Each child leaves the live list as it is destroyed, so the loop needs its own copy. A Ref
    // yields null for a child that a sibling's hook has already destroyed.
    for (Transform* c : _transform->Children()) kids->emplace_back(c->GetSceneObject());
    for (auto& k : kids)
        if (SceneObject* g = k.Get()) {
            g->_destroyRequested = true;
            g->DestroyNow();
        }
    if (!Object::IsAlive(self)) return;  // a child's WhenDestroyed destroyed this object
    ScratchList<Ref<Component>> comps(_components.begin(), _components.end());
    for (auto& r : comps)
        if (Component* c = r.Get(); c && c->_createdCalled && !c->_destroyCalled) {
            // Set before the call, so a nested destruction of the same object does not run
            // WhenDestroyed twice. Components that never had their created call are skipped.
            c->_destroyCalled = true;
            c->WhenDestroyed();
        }
    if (!Object::IsAlive(self)) return;
    // Unlinking waits until the hooks have run, so WhenDestroyed still sees the parent and the
    // scene.
    if (Transform* p = _transform->_parent) {
        auto& v = p->_children;
        v.erase(std::remove(v.begin(), v.end(), _transform), v.end());
        _transform->_parent = nullptr;
    } else if (_scene) {
        _scene->RemoveRoot(this);
    }
    // Children attached during WhenDestroyed (spawned effects, for instance) go with this object;
    // they never became active under it, so they run no hooks.
    ScratchList<Ref<SceneObject>> late;
    for (Transform* c : _transform->_children) late->emplace_back(c->GetSceneObject());
    for (auto& k : late)
        if (SceneObject* g = k.Get()) Object::DestroyImmediate(g);
    if (!Object::IsAlive(self)) return;
    // Any child still listed loses its parent pointer, which would otherwise dangle once the
    // transform is deleted.
    for (Transform* c : _transform->_children) c->_parent = nullptr;
    _transform->_children.clear();
    std::vector<Component*> own;
    // Emptying the member first means a destructor that reaches back to this object finds no
    // pointers to deleted components. The reverse walk deletes the transform, at index 0, last.
    own.swap(_components);
    for (auto it = own.rbegin(); it != own.rend(); ++it) delete *it;
    delete this;
}

namespace {
// Depth first, parents before children. A non-null out ends the search, and an inactive object
// hides its whole subtree.
void CollectMatching(SceneObject* go, std::string_view name, SceneObject*& out) {
    if (out || !go->ActiveInHierarchy()) return;
    if (go->Name() == name) {
        out = go;
        return;
    }
    for (Transform* c : go->GetTransform()->Children()) CollectMatching(c->GetSceneObject(), name, out);
}
void CollectTag(SceneObject* go, std::string_view tag, std::vector<SceneObject*>& out) {
    if (!go->ActiveInHierarchy()) return;
    if (go->CompareTag(tag)) out.push_back(go);
    for (Transform* c : go->GetTransform()->Children()) CollectTag(c->GetSceneObject(), tag, out);
}
}  // namespace

// "/A/B/C" splits into root name "A" and rest "B/C", and "A/B" works the same without the leading
// slash. A plain "A" skips this branch and searches active objects at any depth. The path branch
// does not test active flags on roots.
SceneObject* SceneObject::Find(std::string_view path) {
    if (path.empty()) return nullptr;
    bool rooted = path.front() == '/';
    if (rooted) path.remove_prefix(1);
    size_t slash = path.find('/');
    if (rooted || slash != std::string_view::npos) {
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (Scene* s : SceneLoader::LoadedScenes())
            for (SceneObject* r : s->RootObjects()) {
                if (r->Name() != rootName) continue;
                if (rest.empty()) return r;
                // Root names may repeat, so a root that lacks the rest of the path does not end
                // the search; the next one with that name is tried.
                if (Transform* t = r->GetTransform()->Find(rest)) return t->GetSceneObject();
            }
        return nullptr;
    }
    SceneObject* found = nullptr;
    for (Scene* s : SceneLoader::LoadedScenes())
        for (SceneObject* r : s->RootObjects()) CollectMatching(r, path, found);
    return found;
}

// Gathers every active match and returns the first in scene and hierarchy order, so the cost is
// that of a full walk.
SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    std::vector<SceneObject*> all;
    FindSceneObjectsWithTag(tag, all);
    return all.empty() ? nullptr : all.front();
}

void SceneObject::FindSceneObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
    for (Scene* s : SceneLoader::LoadedScenes())
        for (SceneObject* r : s->RootObjects()) CollectTag(r, tag, out);
}

SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) {
        SS_LOG_ERROR("Instantiate: the object to copy is empty");
        return nullptr;
    }
    SceneObject* copy = Prefabs::Clone(original);
    if (copy) Prefabs::Place(copy, parent, worldPositionStays);
    return copy;
}

SceneObject* Instantiate(const SceneObject* original, Vector3 position, Quaternion rotation,
                         Transform* parent) {
    if (!original) {
        SS_LOG_ERROR("Instantiate: the object to copy is empty");
        return nullptr;
    }
    SceneObject* copy = Prefabs::Clone(original);
    // A failed clone returns null before anything is parented or placed.
    if (!copy) return nullptr;
    // Parent first (keeping the original's local scale), then the world pose, then the hooks.
    if (parent) copy->GetTransform()->SetParent(parent, false);
    copy->GetTransform()->SetPositionAndRotation(position, rotation);
    Prefabs::Place(copy, nullptr, false);
    return copy;
}

}  // namespace engine
