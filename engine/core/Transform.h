// Transform: position, rotation and scale of a game object, local to its parent, and the
// hierarchy of parents and children. World values are cached and recomputed on demand.
// ChangeVersion() grows whenever the world pose changes (also through a parent): the cheap
// signal that physics and rendering use to notice moves made by game code. LocalChangeVersion()
// grows only when this transform's own local values are written (not when a parent moves): what
// physics uses to tell a collider moved against its body from the two moving together.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
  public:
    SS_CLASS(Transform, Component)
    SS_FIELDS()

    // Local pose
    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p);
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q);
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s);
    Vector3 LocalEulerAngles() const { return Quat::ToEuler(_localRotation); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quat::Euler(e)); }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

    // World pose
    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 EulerAngles() const { return Quat::ToEuler(Rotation()); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quat::Euler(e)); }
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vec3::Forward; }
    Vector3 Right() const { return Rotation() * Vec3::Right; }
    Vector3 Up() const { return Rotation() * Vec3::Up; }
    void SetForward(Vector3 f) { SetRotation(Quat::LookRotation(f)); }

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    Vector3 TransformPoint(Vector3 p) const { return Vector3(LocalToWorldMatrix() * Vector4(p, 1)); }
    Vector3 InverseTransformPoint(Vector3 p) const { return Vector3(WorldToLocalMatrix() * Vector4(p, 1)); }
    Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return glm::inverse(Rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return Vector3(LocalToWorldMatrix() * Vector4(v, 0)); }

    void Translate(Vector3 delta, bool worldSpace = false);
    void Rotate(Vector3 eulerDegrees, bool worldSpace = false);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 worldPoint, Vector3 up = Vec3::Up);
    void LookAt(const Transform* target, Vector3 up = Vec3::Up) {
        if (target) LookAt(target->Position(), up);
    }

    // Hierarchy
    Transform* Parent() const { return _parent; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int i) const { return _children.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& Children() const { return _children; }
    // Finds a descendant by a path of names separated by '/' ("Arm/Hand").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* parent) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void DetachChildren();

    uint64_t ChangeVersion() const { return _version; }
    uint64_t LocalChangeVersion() const { return _localVersion; }

  private:
    friend class SceneObject;
    friend class Prefabs;
    void MarkChanged();
    void MarkMoved();
    // Each world value is brought up to date only when asked for: a reader of the matrix alone
    // (drawing, bounds) does not pay for the rotation and scale, and the reverse.
    void UpdateMatrix() const;    // _world and _worldPosition (needs the parent's matrix)
    void UpdateRotation() const;  // _worldRotation (needs the parent's rotation)
    void UpdateScale() const;     // _lossyScale (needs this matrix and rotation)

    Vector3 _localPosition{0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    uint64_t _version = 1;
    uint64_t _localVersion = 1;

    enum : uint8_t { kMatrixDirty = 1, kRotationDirty = 2, kScaleDirty = 4, kAllDirty = 7 };
    mutable uint8_t _dirty = kAllDirty;
    mutable Matrix4x4 _world{1};
    mutable Vector3 _worldPosition{0};
    mutable Quaternion _worldRotation{1, 0, 0, 0};
    mutable Vector3 _lossyScale{1};
};

}  // namespace engine
