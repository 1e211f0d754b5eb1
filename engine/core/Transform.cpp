/*
 * Stores local poses, derives world poses from them on demand, and keeps the parent and child
 * links. Pose setters end in MarkChanged, which raises the version counters and marks the whole
 * subtree dirty; the world getters then recompute what they need, parents first, and cache it.
 * World setters convert through the parent into local values, which stay the only source.
 * SetParent also moves the object between root and child lists and settles its active state.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
uint64_t g_transformVersion = 1;
}

// MarkMoved steps the counter for this transform first, so taking the next number here makes
// _localVersion equal _version after a write of its own: with the counter at 7, both become 8.
// Children get 9 and up, in _version only.
void Transform::MarkChanged() {
    _localVersion = g_transformVersion + 1;
    MarkMoved();
}

void Transform::MarkMoved() {
    _dirty = kAllDirty;
    _version = ++g_transformVersion;
    // The walk goes on into children that are already dirty, because their version has to grow
    // again for those watching it.
    for (Transform* c : _children) c->MarkMoved();
}

void Transform::UpdateMatrix() const {
    // A clean child implies a clean parent: marking spreads down to all descendants, and a
    // recompute brings the parent up to date first. So this flag alone is enough to return early.
    if (!(_dirty & kMatrixDirty)) return;
    if (_parent) {
        _parent->UpdateMatrix();
        _world = _parent->_world * glm::translate(Matrix4x4(1), _localPosition) *
                 glm::mat4_cast(_localRotation) * glm::scale(Matrix4x4(1), _localScale);
        _worldPosition = Vector3(_parent->_world * Vector4(_localPosition, 1));
    } else {
        _worldPosition = _localPosition;
        _world = glm::translate(Matrix4x4(1), _localPosition) * glm::mat4_cast(_localRotation) *
                 glm::scale(Matrix4x4(1), _localScale);
    }
    _dirty &= static_cast<uint8_t>(~kMatrixDirty);
}

void Transform::UpdateRotation() const {
    if (!(_dirty & kRotationDirty)) return;
    if (_parent) {
        _parent->UpdateRotation();
        _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
    } else {
        _worldRotation = _localRotation;
    }
    _dirty &= static_cast<uint8_t>(~kRotationDirty);
}

void Transform::UpdateScale() const {
    if (!(_dirty & kScaleDirty)) return;
    if (_parent) {
        // Worked case: under an unrotated parent scaled (2, 1, 1), a child of scale 1 turned 90
        // degrees about Z gets (1, 2, 1).
        UpdateMatrix();
        UpdateRotation();
        // The scale along this object's own axes: a rotated child of a non-uniformly scaled
        // parent sees the parent's scale permuted (exact unless the hierarchy shears).
        glm::mat3 s = glm::transpose(glm::mat3_cast(_worldRotation)) * glm::mat3(_world);
        _lossyScale = Vector3(s[0][0], s[1][1], s[2][2]);
    } else {
        _lossyScale = _localScale;
    }
    _dirty &= static_cast<uint8_t>(~kScaleDirty);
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
    UpdateMatrix();
    return _worldPosition;
}
Quaternion Transform::Rotation() const {
    UpdateRotation();
    return _worldRotation;
}
Vector3 Transform::LossyScale() const {
    UpdateScale();
    return _lossyScale;
}
const Matrix4x4& Transform::LocalToWorldMatrix() const {
    UpdateMatrix();
    return _world;
}
// Solves parent matrix * local = p for the local value. Under an unrotated parent at (10, 0, 0)
// with scale 2, a world target of (14, 0, 0) is stored as (2, 0, 0).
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
    // A turn about world axes multiplies from the left, one about the object's own axes from the
    // right.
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
    // Closer than about 0.000001 units there is no usable direction, so the rotation stays as it
    // is.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, up));
}

// True for the transform itself too, which is how SetParent also refuses to parent an object to
// itself. Null gives false.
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
    // Each piece is matched against direct children only, and the first match in sibling order is
    // taken without trying later ones of the same name. An empty path ends at this transform and
    // gives null.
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

int Transform::SiblingIndex() const {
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
        // The item is already out of the list, so index is its final place. With three siblings
        // two remain, and INT32_MAX becomes 2, the end.
        size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(v.size())));
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), item);
    };
    if (_parent)
        move(_parent->_children, this);
    else if (Scene* s = GetSceneObject()->GetScene())
        move(s->_roots, GetSceneObject());
}

void Transform::DetachChildren() {
    // A copy, since SetParent erases each child from _children while the loop runs.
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
    // World values, active state and scene are read while the old links still stand; after
    // relinking they would describe the new place.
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
        Scene* s = oldScene ? oldScene : SceneLoader::ActiveScene();
        s->AddRoot(go);
    }
    if (worldPositionStays) {
        if (parent) {
            // Uses only the parent's values and those saved above: this transform's own caches are
            // stale until MarkChanged.
            _localPosition = Vector3(glm::inverse(parent->LocalToWorldMatrix()) * Vector4(wp, 1));
            _localRotation = glm::normalize(glm::inverse(parent->Rotation()) * wr);
            const glm::mat3 parentRS(parent->LocalToWorldMatrix());
            if (std::fabs(glm::determinant(parentRS)) > 1e-12f) {
                // Local scale = the old world basis seen from the new parent, rotation removed.
                glm::mat3 s =
                    glm::transpose(glm::mat3_cast(_localRotation)) * glm::inverse(parentRS) * worldRS;
                _localScale = Vector3(s[0][0], s[1][1], s[2][2]);
            } else {
                // The parent's basis is too flat to invert, so each axis is divided alone: world 6
                // under parent 2 gives 3, and an axis where the parent is 0 keeps the world value.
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
    // Active means its own switch is on and the parent, if there is one, is active in the
    // hierarchy. Moving an active object under an inactive parent therefore deactivates it; with
    // no change in the result, neither call is made.
    bool nowActive = go->_activeSelf && (!parent || parent->GetSceneObject()->_activeInHierarchy);
    if (nowActive && !wasActive)
        Lifecycle::Activate(go);
    else if (!nowActive && wasActive)
        Lifecycle::Deactivate(go);
}

}  // namespace engine
