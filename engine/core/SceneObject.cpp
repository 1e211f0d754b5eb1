#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace engine {

// Component -----------------------------------------------------------------------------------
Transform* Component::GetTransform() const {
    return _sceneObject ? _sceneObject->GetTransform() : nullptr;
}

const std::string& Component::Tag() const {
    static const std::string none;
    return _sceneObject ? _sceneObject->Tag() : none;
}
bool Component::CompareTag(std::string_view tag) const {
    return _sceneObject && _sceneObject->CompareTag(tag);
}

void Component::DestroyNow() {
    if (dynamic_cast<Transform*>(this) && _sceneObject && !_sceneObject->IsDestroyRequested()) {
        SS_LOG_WARN("a transform cannot be destroyed on its own ('{}')", _sceneObject->Name());
        _destroyRequested = false;
        return;
    }
    if (_enableCalled) Lifecycle::DisableComponent(this);
    ObjectId self = Id();
    if (_createdCalled && !_destroyCalled) {
        _destroyCalled = true;
        WhenDestroyed();
    }
    if (!Object::IsAlive(self)) return;
    if (_sceneObject) _sceneObject->RemoveComponent(this);
    delete this;
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    SceneObject* go = GetSceneObject();
    if (!go || go->_constructing || go->IsTemplate()) return;
    if (enabled)
        Lifecycle::EnableComponent(this);
    else
        Lifecycle::DisableComponent(this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return _enabled && GetSceneObject() && GetSceneObject()->ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // Allowed from WhenCreated on (before WhenEnabled has run), as long as the behaviour is enabled and
    // active.
    if (!IsActiveAndEnabled() || IsDestroyRequested() || !IsCreated()) {
        SS_LOG_WARN("routine not started: '{}' ({}) is inactive or disabled",
                    GetSceneObject() ? GetSceneObject()->Name() : "", GetClass().name);
        return {};
    }
    return internal::RoutineScheduler::Instance().Start(this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle handle) {
    if (handle.id) internal::RoutineScheduler::Instance().Stop(handle.id);
}
void Behaviour::StopAllRoutines() {
    internal::RoutineScheduler::Instance().StopAllOf(this);
}

// Transform -----------------------------------------------------------------------------------
namespace {
uint64_t g_transformVersion = 1;
}

void Transform::MarkChanged() {
    _dirty = true;
    _version = ++g_transformVersion;
    for (Transform* c : _children) c->MarkChanged();
}

void Transform::UpdateWorld() const {
    if (!_dirty) return;
    if (_parent) {
        _parent->UpdateWorld();
        _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
        _world = _parent->_world * glm::translate(Matrix4x4(1), _localPosition) *
                 glm::mat4_cast(_localRotation) * glm::scale(Matrix4x4(1), _localScale);
        _worldPosition = Vector3(_parent->_world * Vector4(_localPosition, 1));
        // The scale along this object's own axes: a rotated child of a non-uniformly scaled
        // parent sees the parent's scale permuted (exact unless the hierarchy shears).
        glm::mat3 s = glm::transpose(glm::mat3_cast(_worldRotation)) * glm::mat3(_world);
        _lossyScale = Vector3(s[0][0], s[1][1], s[2][2]);
    } else {
        _worldRotation = _localRotation;
        _lossyScale = _localScale;
        _worldPosition = _localPosition;
        _world = glm::translate(Matrix4x4(1), _localPosition) * glm::mat4_cast(_localRotation) *
                 glm::scale(Matrix4x4(1), _localScale);
    }
    _dirty = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    _localPosition = p;
    MarkChanged();
}
void Transform::SetLocalRotation(Quaternion q) {
    _localRotation = glm::normalize(q);
    MarkChanged();
}
void Transform::SetLocalScale(Vector3 s) {
    _localScale = s;
    MarkChanged();
}
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    _localPosition = p;
    _localRotation = glm::normalize(q);
    MarkChanged();
}
Vector3 Transform::Position() const {
    UpdateWorld();
    return _worldPosition;
}
Quaternion Transform::Rotation() const {
    UpdateWorld();
    return _worldRotation;
}
Vector3 Transform::LossyScale() const {
    UpdateWorld();
    return _lossyScale;
}
const Matrix4x4& Transform::LocalToWorldMatrix() const {
    UpdateWorld();
    return _world;
}
void Transform::SetPosition(Vector3 p) {
    if (_parent)
        _localPosition = Vector3(glm::inverse(_parent->LocalToWorldMatrix()) * Vector4(p, 1));
    else
        _localPosition = p;
    MarkChanged();
}
void Transform::SetRotation(Quaternion q) {
    q = glm::normalize(q);
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * q) : q;
    MarkChanged();
}
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    q = glm::normalize(q);
    if (_parent) {
        _localPosition = Vector3(glm::inverse(_parent->LocalToWorldMatrix()) * Vector4(p, 1));
        _localRotation = glm::normalize(glm::inverse(_parent->Rotation()) * q);
    } else {
        _localPosition = p;
        _localRotation = q;
    }
    MarkChanged();
}
void Transform::Translate(Vector3 d, bool worldSpace) {
    SetPosition(Position() + (worldSpace ? d : Rotation() * d));
}
void Transform::Rotate(Vector3 e, bool worldSpace) {
    Quaternion q = Quat::Euler(e);
    if (worldSpace)
        SetRotation(q * Rotation());
    else
        SetLocalRotation(_localRotation * q);
}
void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    Vector3 p = Position();
    SetPositionAndRotation(point + q * (p - point), q * Rotation());
}
void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
    Vector3 d = worldPoint - Position();
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, up));
}

bool Transform::IsChildOf(const Transform* parent) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == parent) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view piece = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->_children)
            if (c->GetSceneObject()->Name() == piece) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::GetSiblingIndex() const {
    if (_parent) {
        auto& v = _parent->_children;
        return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
    }
    if (Scene* s = GetSceneObject()->GetScene()) {
        auto& v = s->RootObjects();
        return static_cast<int>(std::find(v.begin(), v.end(), GetSceneObject()) - v.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& v, auto* item) {
        auto it = std::find(v.begin(), v.end(), item);
        if (it == v.end()) return;
        v.erase(it);
        size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(v.size())));
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), item);
    };
    if (_parent)
        move(_parent->_children, this);
    else if (Scene* s = GetSceneObject()->GetScene())
        move(s->_roots, GetSceneObject());
}

void Transform::DetachChildren() {
    std::vector<Transform*> kids = _children;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    SceneObject* go = GetSceneObject();
    if (parent && parent->IsChildOf(this)) {
        SS_LOG_ERROR("cannot parent '{}' under its own descendant", go->Name());
        return;
    }
    Vector3 wp = Position();
    Quaternion wr = Rotation();
    Vector3 ws = LossyScale();
    const glm::mat3 worldRS(LocalToWorldMatrix());
    bool wasActive = go->_activeInHierarchy;
    Scene* oldScene = go->GetScene();

    if (_parent) {
        auto& v = _parent->_children;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    } else if (go->_scene) {
        go->_scene->RemoveRoot(go);
    }
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
        go->_scene = nullptr;
    } else if (!go->_isTemplate) {
        Scene* s = oldScene ? oldScene : SceneLoader::GetActiveScene();
        s->AddRoot(go);
    }
    if (worldPositionStays) {
        if (parent) {
            _localPosition = Vector3(glm::inverse(parent->LocalToWorldMatrix()) * Vector4(wp, 1));
            _localRotation = glm::normalize(glm::inverse(parent->Rotation()) * wr);
            const glm::mat3 parentRS(parent->LocalToWorldMatrix());
            if (std::fabs(glm::determinant(parentRS)) > 1e-12f) {
                // Local scale = the old world basis seen from the new parent, rotation removed.
                glm::mat3 s =
                    glm::transpose(glm::mat3_cast(_localRotation)) * glm::inverse(parentRS) * worldRS;
                _localScale = Vector3(s[0][0], s[1][1], s[2][2]);
            } else {
                Vector3 ps = parent->LossyScale();
                _localScale = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                      ps.z != 0 ? ws.z / ps.z : ws.z);
            }
        } else {
            _localPosition = wp;
            _localRotation = wr;
            _localScale = ws;
        }
    }
    MarkChanged();

    if (go->_constructing || go->_isTemplate) return;
    bool nowActive = go->_activeSelf && (!parent || parent->GetSceneObject()->_activeInHierarchy);
    if (nowActive && !wasActive)
        Lifecycle::Activate(go);
    else if (!nowActive && wasActive)
        Lifecycle::Deactivate(go);
}

// SceneObject ----------------------------------------------------------------------------------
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
        go->_isTemplate = parent->GetSceneObject()->_isTemplate;
    } else {
        SceneLoader::GetActiveScene()->AddRoot(go);
    }
    go->_constructing = false;
    if (!go->_isTemplate && (!parent || parent->GetSceneObject()->_activeInHierarchy))
        Lifecycle::Activate(go);
    return go;
}

SceneObject* SceneObject::Parent() const {
    Transform* p = _transform->Parent();
    return p ? p->GetSceneObject() : nullptr;
}

Scene* SceneObject::GetScene() const {
    const SceneObject* g = this;
    while (g->Parent()) g = g->Parent();
    return g->_scene;
}

void SceneObject::Attach(Component* c) {
    if (c->GetClass().cppType && *c->GetClass().cppType != typeid(*c))
        SS_LOG_ERROR("component type {} on '{}' lacks SS_CLASS: it cannot be copied or saved",
                     typeid(*c).name(), Name());
    c->_sceneObject = this;
    _components.push_back(c);
    if (auto* mb = dynamic_cast<Behaviour*>(c); mb && mb->_hookMask == 0)
        mb->_hookMask = c->GetClass().hookMask;
    if (!_constructing && !_isTemplate && _activeInHierarchy) Lifecycle::EnableComponent(c);
}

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

void SceneObject::RemoveComponent(Component* c) {
    _components.erase(std::remove(_components.begin(), _components.end(), c), _components.end());
    c->_sceneObject = nullptr;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    if (_constructing || _isTemplate) return;
    SceneObject* p = Parent();
    bool now = active && (!p || p->_activeInHierarchy);
    if (now && !_activeInHierarchy)
        Lifecycle::Activate(this);
    else if (!now && _activeInHierarchy)
        Lifecycle::Deactivate(this);
}

void SceneObject::DestroyNow() {
    ObjectId self = Id();
    _destroyRequested = true;
    _dying = true;
    if (_activeInHierarchy) Lifecycle::Deactivate(this);
    if (!Object::IsAlive(self)) return;
    // Children first, so that a child's WhenDestroyed still finds its parent alive.
    std::vector<Ref<SceneObject>> kids;
    for (Transform* c : _transform->Children()) kids.emplace_back(c->GetSceneObject());
    for (auto& k : kids)
        if (SceneObject* g = k.Get()) {
            g->_destroyRequested = true;
            g->DestroyNow();
        }
    if (!Object::IsAlive(self)) return;  // a child's WhenDestroyed destroyed this object
    std::vector<Ref<Component>> comps(_components.begin(), _components.end());
    for (auto& r : comps)
        if (Component* c = r.Get(); c && c->_createdCalled && !c->_destroyCalled) {
            c->_destroyCalled = true;
            c->WhenDestroyed();
        }
    if (!Object::IsAlive(self)) return;
    if (Transform* p = _transform->_parent) {
        auto& v = p->_children;
        v.erase(std::remove(v.begin(), v.end(), _transform), v.end());
        _transform->_parent = nullptr;
    } else if (_scene) {
        _scene->RemoveRoot(this);
    }
    // Children attached during WhenDestroyed (spawned effects, for instance) go with this object;
    // they never became active under it, so they run no hooks.
    std::vector<Ref<SceneObject>> late;
    for (Transform* c : _transform->_children) late.emplace_back(c->GetSceneObject());
    for (auto& k : late)
        if (SceneObject* g = k.Get()) Object::DestroyImmediate(g);
    if (!Object::IsAlive(self)) return;
    for (Transform* c : _transform->_children) c->_parent = nullptr;
    _transform->_children.clear();
    std::vector<Component*> own;
    own.swap(_components);
    for (auto it = own.rbegin(); it != own.rend(); ++it) delete *it;
    delete this;
}

namespace {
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
                if (Transform* t = r->GetTransform()->Find(rest)) return t->GetSceneObject();
            }
        return nullptr;
    }
    SceneObject* found = nullptr;
    for (Scene* s : SceneLoader::LoadedScenes())
        for (SceneObject* r : s->RootObjects()) CollectMatching(r, path, found);
    return found;
}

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
    if (!copy) return nullptr;
    // Parent first (keeping the original's local scale), then the world pose, then the hooks.
    if (parent) copy->GetTransform()->SetParent(parent, false);
    copy->GetTransform()->SetPositionAndRotation(position, rotation);
    Prefabs::Place(copy, nullptr, false);
    return copy;
}

// Lifecycle -----------------------------------------------------------------------------------
namespace {
struct HookList {
    std::vector<Behaviour*> items;
    bool holes = false;
    int running = 0;
};
HookList g_update, g_late, g_fixed;
std::vector<Ref<Behaviour>> g_startQueue;

void AddTo(HookList& l, Behaviour* mb, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(l.items.size());
    l.items.push_back(mb);
}
void RemoveFrom(HookList& l, int& slot) {
    if (slot < 0) return;
    l.items[static_cast<size_t>(slot)] = nullptr;
    l.holes = true;
    slot = -1;
}
template <class SlotOf>
void Compact(HookList& l, SlotOf slotOf) {
    if (!l.holes || l.running) return;
    size_t w = 0;
    for (size_t r = 0; r < l.items.size(); ++r) {
        Behaviour* mb = l.items[r];
        if (!mb) continue;
        slotOf(mb) = static_cast<int>(w);
        l.items[w++] = mb;
    }
    l.items.resize(w);
    l.holes = false;
}
template <class Call>
void RunList(HookList& l, Call call) {
    l.running++;
    // Behaviours added during the walk run from the next frame on.
    const size_t n = l.items.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* mb = l.items[i];
        if (mb) call(mb);
    }
    l.running--;
}
}  // namespace

void Lifecycle::Schedule(Behaviour* mb) {
    if (!mb->_startCalled) {
        if (!mb->_startQueued) {
            mb->_startQueued = true;
            g_startQueue.emplace_back(mb);
        }
        return;
    }
    if (mb->_hookMask & kHookEachFrame) AddTo(g_update, mb, mb->_updateSlot);
    if (mb->_hookMask & kHookEachLateFrame) AddTo(g_late, mb, mb->_lateSlot);
    if (mb->_hookMask & kHookEachPhysicsStep) AddTo(g_fixed, mb, mb->_fixedSlot);
}

void Lifecycle::Unschedule(Behaviour* mb) {
    RemoveFrom(g_update, mb->_updateSlot);
    RemoveFrom(g_late, mb->_lateSlot);
    RemoveFrom(g_fixed, mb->_fixedSlot);
}

void Lifecycle::EnableComponent(Component* c) {
    SceneObject* go = c->GetSceneObject();
    if (!go || !go->_activeInHierarchy || go->_constructing || go->_isTemplate) return;
    ObjectId id = c->Id();
    if (!c->_createdCalled) {
        c->_createdCalled = true;
        c->WhenCreated();
        if (!Object::IsAlive(id) || !go->_activeInHierarchy) return;
    }
    if (c->IsEnabledSelf() && !c->_enableCalled && !c->IsDestroyRequested()) {
        c->_enableCalled = true;
        c->WhenEnabled();
        if (!Object::IsAlive(id)) return;
        if (auto* mb = dynamic_cast<Behaviour*>(c); mb && mb->_enableCalled) Schedule(mb);
    }
}

void Lifecycle::DisableComponent(Component* c) {
    // Routines may already run between WhenCreated and WhenEnabled; they stop with the behaviour too.
    if (auto* mb = dynamic_cast<Behaviour*>(c); mb && !c->_enableCalled) mb->StopAllRoutines();
    if (!c->_enableCalled) return;
    c->_enableCalled = false;
    if (auto* mb = dynamic_cast<Behaviour*>(c)) {
        Unschedule(mb);
        mb->StopAllRoutines();
    }
    c->WhenDisabled();
}

void Lifecycle::Activate(SceneObject* go) {
    if (go->_activeInHierarchy || !go->_activeSelf || go->_dying) return;
    go->_activeInHierarchy = true;
    ObjectId id = go->Id();
    std::vector<Ref<Component>> comps(go->_components.begin(), go->_components.end());
    // Each hook may destroy or deactivate this object: check after every call.
    for (auto& r : comps) {
        if (Component* c = r.Get()) EnableComponent(c);
        if (!Object::IsAlive(id) || !go->_activeInHierarchy) return;
    }
    std::vector<Ref<SceneObject>> kids;
    for (Transform* t : go->_transform->Children()) kids.emplace_back(t->GetSceneObject());
    for (auto& k : kids) {
        SceneObject* g = k.Get();
        if (g && g->Parent() == go && g->_activeSelf) Activate(g);
        if (!Object::IsAlive(id) || !go->_activeInHierarchy) return;
    }
}

void Lifecycle::Deactivate(SceneObject* go) {
    if (!go->_activeInHierarchy) return;
    go->_activeInHierarchy = false;
    ObjectId id = go->Id();
    // An WhenDisabled may destroy or re-activate this object, or move a child elsewhere (a child
    // detached to an active parent stays active).
    std::vector<Ref<Component>> comps(go->_components.begin(), go->_components.end());
    for (auto& r : comps) {
        if (Component* c = r.Get()) DisableComponent(c);
        if (!Object::IsAlive(id) || go->_activeInHierarchy) return;
    }
    std::vector<Ref<SceneObject>> kids;
    for (Transform* t : go->_transform->Children()) kids.emplace_back(t->GetSceneObject());
    for (auto& k : kids) {
        if (SceneObject* g = k.Get(); g && g->Parent() == go && g->_activeInHierarchy) Deactivate(g);
        if (!Object::IsAlive(id) || go->_activeInHierarchy) return;
    }
}

void Lifecycle::RunStartQueue() {
    if (g_startQueue.empty()) return;
    std::vector<Ref<Behaviour>> batch;
    batch.swap(g_startQueue);
    for (auto& r : batch) {
        Behaviour* mb = r.Get();
        if (!mb) continue;
        mb->_startQueued = false;
        if (mb->_startCalled || !mb->_enableCalled) continue;
        mb->_startCalled = true;
        ObjectId id = mb->Id();
        mb->AtFirstFrame();
        if (Object::IsAlive(id) && mb->_enableCalled) Schedule(mb);
    }
}

void Lifecycle::RunUpdate() {
    RunList(g_update, [](Behaviour* mb) { mb->EachFrame(); });
    Compact(g_update, [](Behaviour* mb) -> int& { return mb->_updateSlot; });
}
void Lifecycle::RunLateUpdate() {
    RunList(g_late, [](Behaviour* mb) { mb->EachLateFrame(); });
    Compact(g_late, [](Behaviour* mb) -> int& { return mb->_lateSlot; });
}
void Lifecycle::RunFixedUpdate() {
    RunList(g_fixed, [](Behaviour* mb) { mb->EachPhysicsStep(); });
    Compact(g_fixed, [](Behaviour* mb) -> int& { return mb->_fixedSlot; });
}
void Lifecycle::Clear() {
    g_update = {};
    g_late = {};
    g_fixed = {};
    g_startQueue.clear();
}
size_t Lifecycle::UpdateCount() {
    size_t n = 0;
    for (Behaviour* mb : g_update.items)
        if (mb) ++n;
    return n;
}

}  // namespace engine
