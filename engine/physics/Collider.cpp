/*
 * Turns collider settings into Bullet shapes and keeps the physics world informed about them.
 * Enabling registers a collider; later size or centre changes only raise flags through
 * ShapeChanged(), while a new trigger kind or mesh unregisters and registers it again. The box,
 * sphere and capsule share one BuildShape() each between making a new shape and remaking one in
 * place. Mesh colliders keep one unscaled shape and wrap it for each scale.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using internal::FromBt;
using internal::PhysicsWorld;
using internal::ToBt;

Collider::~Collider() {
    if (_registered && PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
    _shape.reset();
}

void Collider::WhenEnabled() {
    PhysicsWorld::Get().Register(this);
}
void Collider::WhenDisabled() {
    if (PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
}
void Collider::WhenDestroyed() {
    if (PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
}

// Builds nothing itself, so a setter may be called while the world still uses the present shape.
void Collider::ShapeChanged() {
    if (!_registered) return;
    _dirty = true;
    PhysicsWorld::Get().MarkStructureDirty();
}

void Collider::SetIsTrigger(bool trigger) {
    // Without this, setting the same value again would end and restart the contacts.
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    if (_registered) {
        // A collider that changes kind ends its contacts like one that leaves.
        PhysicsWorld& w = PhysicsWorld::Get();
        w.Unregister(this);
        w.Register(this);
    }
}

void Collider::SetMaterial(PhysicMaterial* m) {
    _material = m;
    // Friction and bounce change where they are: the body or object stays in the world.
    if (!_registered || _dirty) return;  // applied when attached
    // A collider with its own object takes the material directly; one inside a compound has no
    // object, so its body works out its properties anew.
    if (_object)
        internal::ApplyMaterial(_object.get(), m);
    else if (_body)
        _body->ApplyMaterialProps();
}

void Collider::SetCenter(Vector3 c) {
    _center = c;
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    // The cached body holds only while registered and clean; otherwise the hierarchy is searched,
    // since the parents may have changed.
    if (_registered && !_dirty) return _body;
    SceneObject* go = GetSceneObject();
    return go ? go->GetComponentInParent<Rigidbody>() : nullptr;
}

bool Collider::IsInWorld() const {
    return _registered && _shape && (_object || (_body && _body->_inWorld));
}

engine::Bounds Collider::Bounds() const {
    // Lets pending changes reach the shape and pose before they are read.
    if (_registered && PhysicsWorld::Exists()) PhysicsWorld::Get().SyncStructure();
    engine::Bounds b;
    b.center = GetTransform()->Position();
    if (!_shape) return b;
    btTransform pose;
    if (_object) {
        pose = _object->getWorldTransform();
    } else if (_body && _body->_body) {
        // The shape is built around its own origin, so the scaled centre is added here. With the
        // collider at (1, 0, 0) in the body, unrotated, centre (0, 1, 0) and scale 2, the shape
        // sits at (1, 2, 0) in body space.
        Matrix4x4 m = _localToBody;
        Quaternion r = glm::quat_cast(glm::mat3(m));
        Vector3 p = Vector3(m[3]) + r * (_center * GetTransform()->LossyScale());
        pose = _body->_body->getWorldTransform() * ToBt(p, r);
    } else {
        return b;
    }
    btVector3 mn, mx;
    _shape->getAabb(pose, mn, mx);
    b.center = (FromBt(mn) + FromBt(mx)) * 0.5f;
    b.extents = (FromBt(mx) - FromBt(mn)) * 0.5f;
    return b;
}

// Clamps each coordinate to the world box from Bounds(), so a point within that box comes back
// unchanged.
Vector3 Collider::ClosestPoint(Vector3 p) const {
    engine::Bounds b = Bounds();
    return glm::clamp(p, b.Min(), b.Max());
}

// --- shapes ------------------------------------------------------------------------------------
namespace {
// A new shape, or (with `at`) the same kind of shape made again in the storage of `at`: the same
// bits as a new one at the same address.
template <class T, class... A>
T* NewShape(btCollisionShape* at, A... args) {
    // With `at`, the caller must have checked that the old object is exactly a T, or the storage
    // may not fit. The arguments are copies, so they outlive the old shape. The global placement
    // new is named because Bullet's classes declare their own operator new.
    if (!at) return new T(args...);
    at->~btCollisionShape();
    return ::new (static_cast<void*>(at)) T(args...);
}

// Anything outside 0 to 2 becomes Y, also for a _direction that did not pass through
// SetDirection().
int CapsuleAxis(int direction) {
    return direction < 0 || direction > 2 ? 1 : direction;
}
}  // namespace

btCollisionShape* BoxCollider::BuildShape(Vector3 scale, btCollisionShape* at) const {
    Vector3 h = glm::abs(_size) * scale * 0.5f;
    // Keeps a flat or zero-sized box from having no thickness.
    h = glm::max(h, Vector3(1e-3f));
    auto* box = NewShape<btBoxShape>(at, ToBt(h));
    // Bullet keeps its margin inside the box; thin boxes need a thinner one.
    const float minHalf = std::min({h.x, h.y, h.z});
    // Half extents of 0.5, 0.5 and 0.01 give a margin of 0.005 instead of 0.04, which would exceed
    // the thin side.
    box->setMargin(std::min(0.04f, minHalf * 0.5f));
    return box;
}

internal::BulletPtr<btCollisionShape> BoxCollider::CreateShape(Vector3 scale) const {
    return internal::BulletPtr<btCollisionShape>(BuildShape(scale, nullptr));
}

bool BoxCollider::RemakeShape(btCollisionShape& shape, Vector3 scale) const {
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    BuildShape(scale, &shape);
    return true;
}

btCollisionShape* SphereCollider::BuildShape(Vector3 scale, btCollisionShape* at) const {
    // A sphere cannot stretch, so scale (1, 3, 2) takes radius 0.5 to 1.5.
    const float s = std::max({scale.x, scale.y, scale.z});
    return NewShape<btSphereShape>(at, std::max(1e-3f, std::fabs(_radius) * s));
}

internal::BulletPtr<btCollisionShape> SphereCollider::CreateShape(Vector3 scale) const {
    return internal::BulletPtr<btCollisionShape>(BuildShape(scale, nullptr));
}

bool SphereCollider::RemakeShape(btCollisionShape& shape, Vector3 scale) const {
    if (shape.getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
    BuildShape(scale, &shape);
    return true;
}

btCollisionShape* CapsuleCollider::BuildShape(Vector3 scale, btCollisionShape* at) const {
    const int axis = CapsuleAxis(_direction);
    const float along = scale[axis];
    // The remainder picks the two axes other than `axis`. Upright with radius 0.5, height 2 and
    // scale (2, 3, 1): r = 0.5 * 2 = 1 and h = 2 * 3 - 2 = 4.
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float r = std::max(1e-3f, std::fabs(_radius) * across);
    const float h = std::max(0.0f, std::fabs(_height) * along - 2.0f * r);  // cylinder part
    switch (axis) {
        case 0:
            return NewShape<btCapsuleShapeX>(at, r, h);
        case 2:
            return NewShape<btCapsuleShapeZ>(at, r, h);
        default:
            return NewShape<btCapsuleShape>(at, r, h);
    }
}

internal::BulletPtr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 scale) const {
    return internal::BulletPtr<btCollisionShape>(BuildShape(scale, nullptr));
}

bool CapsuleCollider::RemakeShape(btCollisionShape& shape, Vector3 scale) const {
    // All three capsule classes report the same shape type, so the up axis must match too before
    // the storage is reused.
    if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE ||
        static_cast<btCapsuleShape&>(shape).getUpAxis() != CapsuleAxis(_direction))
        return false;
    BuildShape(scale, &shape);
    return true;
}

MeshCollider::MeshCollider() = default;

// This class's members die before ~Collider() runs, so leaving the world only there would be too
// late.
MeshCollider::~MeshCollider() {
    // The scaled shape (held by the base) refers to the unscaled one: free it first.
    if (IsRegistered() && PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
    // An empty index list passes and simply clears the mesh.
    bool ok = indices.size() % 3 == 0;
    for (int i : indices) ok = ok && i >= 0 && i < static_cast<int>(vertices.size());
    if (!ok) {
        SS_LOG_ERROR(
            "MeshCollider '{}': the mesh has {} indices for {} vertices (bad triangle indices); left empty",
            GetSceneObject() ? GetSceneObject()->Name() : std::string("?"), indices.size(), vertices.size());
        vertices.clear();
        indices.clear();
    }
    // The world's shape refers to the old mesh: take it out before the mesh goes.
    const bool wasIn = IsRegistered();
    if (wasIn) PhysicsWorld::Get().Unregister(this);
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    // CreateShape() reuses _unscaled while it exists, so it must be dropped for the new triangles
    // to be seen.
    _meshData.reset();
    _unscaled.reset();
    if (wasIn) PhysicsWorld::Get().Register(this);
}

internal::BulletPtr<btCollisionShape> MeshCollider::CreateShape(Vector3 scale) const {
    // Checks again instead of relying on SetMesh(), as Bullet would read out of bounds on a bad
    // index. An empty mesh gives null without a log entry.
    bool ok = !_indices.empty() && _indices.size() % 3 == 0;
    for (int i : _indices) ok = ok && i >= 0 && i < static_cast<int>(_vertices.size());
    if (!ok) {
        if (!_indices.empty())
            SS_LOG_ERROR("MeshCollider '{}': bad triangle indices; no collision", GetSceneObject()->Name());
        return nullptr;
    }
    // The triangle tree is built once and serves every scale. Bullet keeps the pointers to
    // _indices and _flatVerts without copying, so neither may change while _unscaled lives. The
    // strides are in bytes: three ints per triangle, three floats per vertex.
    if (!_unscaled) {
        _flatVerts.clear();
        for (const Vector3& v : _vertices) _flatVerts.insert(_flatVerts.end(), {v.x, v.y, v.z});
        _meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(_indices.size() / 3), const_cast<int*>(_indices.data()),
            3 * static_cast<int>(sizeof(int)), static_cast<int>(_vertices.size()), _flatVerts.data(),
            3 * static_cast<int>(sizeof(float)));
        _unscaled = std::make_unique<btBvhTriangleMeshShape>(_meshData.get(), true);
    }
    return internal::BulletPtr<btCollisionShape>(
        new btScaledBvhTriangleMeshShape(_unscaled.get(), ToBt(scale)));
}

}  // namespace engine
