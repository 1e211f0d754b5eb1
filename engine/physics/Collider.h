// Colliders: the shapes of the physics world.
//
// Index
//   PhysicMaterial   friction and bounciness asset with combine modes
//   Collider         base: trigger flag, material, centre, attached body, world bounds
//   BoxCollider      size
//   SphereCollider   radius (scaled by the largest scale axis)
//   CapsuleCollider  radius, height, direction (0 = X, 1 = Y, 2 = Z)
//   MeshCollider     a static triangle mesh given as vertices and indices
// A collider on an object that has a Rigidbody, or below one (without a body of its own), is part
// of that body's compound shape; without a body it is static. Disabling the collider or its object
// takes it out of the world. Scale changes on the transforms rescale the shape.
// Solid contacts need a simulated body on one side; between kinematic or static colliders only
// a trigger reports anything (see Physics.h for this and for queries hitting triggers).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InRange.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/physics/BulletPtr.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace engine {

class Rigidbody;
namespace internal {
class PhysicsWorld;
}

enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };
}  // namespace engine
SS_ENUM_NAMES(engine::PhysicMaterialCombine, Average, Minimum, Multiply, Maximum)

namespace engine {

class PhysicMaterial : public DataAsset {
  public:
    SS_CLASS(PhysicMaterial, DataAsset)
    SS_FIELDS(dynamicFriction, staticFriction, bounciness, frictionCombine, bounceCombine)

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

class Collider : public Behaviour {
  public:
    SS_CLASS(Collider, Behaviour)
    SS_FIELDS(_isTrigger, _material, _center)

    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    PhysicMaterial* Material() const { return _material.Get(); }
    void SetMaterial(PhysicMaterial* m);
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 c);

    // The body this collider belongs to (its own object's or the nearest parent's), or null.
    Rigidbody* AttachedRigidbody() const;
    // World-space box around the shape (empty at the transform's position when not in the world).
    engine::Bounds Bounds() const;
    // Whether the collider is currently part of the physics world.
    bool IsInWorld() const;
    // The closest point of the collider's surface (or inside) to `p`.
    Vector3 ClosestPoint(Vector3 p) const;

    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  protected:
    // The shape in the collider's local frame with the given absolute scale, centred on `_center`
    // (the centre is applied by the world as an offset).
    virtual internal::BulletPtr<btCollisionShape> CreateShape(Vector3 scale) const = 0;
    // The shape at another scale, made again in the storage of `shape` (one this collider made):
    // the body and its compound keep pointing at it, and nothing is allocated. False where it
    // cannot be (the world then makes a new shape).
    virtual bool RemakeShape(btCollisionShape& shape, Vector3 scale) const {
        (void)shape;
        (void)scale;
        return false;
    }
    void ShapeChanged();
    bool IsRegistered() const { return _registered; }

  private:
    friend class internal::PhysicsWorld;
    friend class Rigidbody;
    bool _isTrigger = false;
    Ref<PhysicMaterial> _material;
    Vector3 _center{0};

    // World bookkeeping
    bool _registered = false;
    internal::BulletPtr<btCollisionShape> _shape;    // current scaled shape
    internal::BulletPtr<btCollisionObject> _object;  // own object (static colliders and triggers)
    Rigidbody* _body = nullptr;                      // body whose compound holds the shape
    int _childIndex = -1;
    int _worldIndex = -1;
    int _objectIndex = -1;  // in the world's list of colliders with their own object
    uint64_t _syncedVersion = 0;
    Vector3 _syncedScale{0};
    Matrix4x4 _localToBody{1.0f};      // pose (without scale) relative to the body
    uint64_t _syncedChainVersion = 0;  // newest local write between the collider and its body
    bool _dirty = true;
    // Contact hooks of the behaviours that hear this collider, cached by component counts.
    uint32_t _listenMask = 0;
    size_t _listenSig = ~size_t(0);
};

class BoxCollider : public Collider {
  public:
    SS_CLASS(BoxCollider, Collider)
    SS_FIELDS(_size)
    Vector3 Size() const { return _size; }
    void SetSize(Vector3 s) {
        _size = s;
        ShapeChanged();
    }

  protected:
    internal::BulletPtr<btCollisionShape> CreateShape(Vector3 scale) const override;
    bool RemakeShape(btCollisionShape& shape, Vector3 scale) const override;

  private:
    btCollisionShape* BuildShape(Vector3 scale, btCollisionShape* at) const;
    Vector3 _size{1};
};

class SphereCollider : public Collider {
  public:
    SS_CLASS(SphereCollider, Collider)
    SS_FIELDS(_radius)
    float Radius() const { return _radius; }
    void SetRadius(float r) {
        _radius = r;
        ShapeChanged();
    }

  protected:
    internal::BulletPtr<btCollisionShape> CreateShape(Vector3 scale) const override;
    bool RemakeShape(btCollisionShape& shape, Vector3 scale) const override;

  private:
    btCollisionShape* BuildShape(Vector3 scale, btCollisionShape* at) const;
    InRange<float, 0, 10000> _radius = 0.5f;
};

class CapsuleCollider : public Collider {
  public:
    SS_CLASS(CapsuleCollider, Collider)
    SS_FIELDS(_radius, _height, _direction)
    float Radius() const { return _radius; }
    void SetRadius(float r) {
        _radius = r;
        ShapeChanged();
    }
    float Height() const { return _height; }
    void SetHeight(float h) {
        _height = h;
        ShapeChanged();
    }
    int Direction() const { return _direction; }
    void SetDirection(int d) {
        _direction = d < 0 || d > 2 ? 1 : d;
        ShapeChanged();
    }

  protected:
    internal::BulletPtr<btCollisionShape> CreateShape(Vector3 scale) const override;
    bool RemakeShape(btCollisionShape& shape, Vector3 scale) const override;

  private:
    btCollisionShape* BuildShape(Vector3 scale, btCollisionShape* at) const;
    InRange<float, 0, 10000> _radius = 0.5f;
    InRange<float, 0, 10000> _height = 2.0f;  // whole length, caps included
    int _direction = 1;
};

class MeshCollider : public Collider {
  public:
    SS_CLASS(MeshCollider, Collider)
    SS_FIELDS(_vertices, _indices)
    MeshCollider();
    ~MeshCollider() override;
    // Triangles in the object's local space, three indices each. Bad indices are logged and
    // the mesh is left empty.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& Vertices() const { return _vertices; }
    const std::vector<int>& Indices() const { return _indices; }

  protected:
    internal::BulletPtr<btCollisionShape> CreateShape(Vector3 scale) const override;

  private:
    std::vector<Vector3> _vertices;
    std::vector<int> _indices;
    mutable std::unique_ptr<btTriangleIndexVertexArray> _meshData;
    mutable std::unique_ptr<btBvhTriangleMeshShape> _unscaled;
    mutable std::vector<float> _flatVerts;
};

}  // namespace engine
