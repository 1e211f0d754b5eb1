// Rigidbody: a simulated (or kinematic) body made of the colliders on its object and on children
// without a body of their own.
//
// Index
//   RigidbodyConstraints   per-axis freezing of position and rotation (flags)
//   ForceMode              Force, Acceleration, Impulse, VelocityChange
//   Rigidbody              mass, drag, gravity, kinematic flag, velocities, forces, kinematic
//                          moves applied in the physics step, pose, sleeping
// Game code that writes the transform (or a parent's) teleports the body before the next step;
// simulated bodies write their poses back to the transform after each step.
//
// Drawn poses: physics steps at a fixed rate (50 a second) under frames at another (60), so a body
// moved by the step would be drawn standing still one frame in six. With interpolation on (the
// default) the cameras, the interface and the renderer see bodies moved by the last step at a pose
// between the step before and the last one, by how far the frame time is past the last step. The
// transforms hold the physics pose again after drawing: game code in behaviours, routines and the
// physics step always reads and writes the real pose. Bodies game code placed since the step
// (kinematic bodies it moves itself, teleports) are drawn exactly where it put them.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InRange.h"
#include "engine/core/Math.h"
#include "engine/physics/BulletPtr.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace engine {

class Collider;
namespace internal {
class PhysicsWorld;
}

enum RigidbodyConstraints : int {
    RigidbodyConstraintsNone = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class RigidbodyInterpolation { None, Interpolate };

class Rigidbody : public Component {
  public:
    SS_CLASS(Rigidbody, Component)
    SS_FIELDS(_mass, _drag, _angularDrag, _useGravity, _isKinematic, _constraints, _interpolation)

    ~Rigidbody() override;

    float Mass() const { return _mass; }
    void SetMass(float mass);
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool on);
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool on);
    int Constraints() const { return _constraints; }
    void SetConstraints(int constraints);
    RigidbodyInterpolation Interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation i) { _interpolation = i; }

    Vector3 Velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 w);

    // Forces, torques and impulses act on simulated bodies only; on a kinematic one they are
    // ignored with a warning (once per body).
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

    // Kinematic moves: the body gets there in the next physics step (with the velocity that
    // implies, so it pushes what it meets); the transform follows after the step.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    // Pose of the body. Setting it places the body (and its transform) at once.
    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    Vector3 WorldCenterOfMass() const { return Position(); }

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Velocity of the body at a world point.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;
    bool IsInWorld() const { return _inWorld; }
    btRigidBody* NativeBody() const { return _body.get(); }

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    friend class internal::PhysicsWorld;
    friend class Collider;
    friend class Physics;
    void ApplyMaterialProps();
    void ApplyDamping();
    void ApplyFactors();
    bool RefuseKinematicForce(const char* what);

    InRange<float, 0, 1000000> _mass = 1.0f;
    NonNegative<float> _drag = 0.0f;
    NonNegative<float> _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    int _constraints = RigidbodyConstraintsNone;
    RigidbodyInterpolation _interpolation = RigidbodyInterpolation::Interpolate;

    // World bookkeeping
    Transform* _transform = nullptr;  // this object's, kept while registered (the step's loops)
    internal::BulletPtr<btRigidBody> _body;
    internal::BulletPtr<btCompoundShape> _compound;
    internal::BulletPtr<btCollisionShape> _emptyShape;
    std::vector<Collider*> _solids;    // colliders in the body's shape, by child index
    std::vector<Collider*> _triggers;  // trigger colliders riding on the body
    bool _registered = false;
    bool _inWorld = false;
    bool _dirty = true;  // shape or mode must be rebuilt before the next step
    uint64_t _syncedVersion = 0;
    Vector3 _syncedScale{0};
    bool _hasMovePosition = false, _hasMoveRotation = false;
    Vector3 _movePosition{0};
    Quaternion _moveRotation{1, 0, 0, 0};
    Vector3 _stepStartVelocity{0};  // velocity before the last step (impact speed of contacts)
    int _depth = 0;                 // hierarchy depth (parents write back first)
    int _layer = 0;                 // the object's layer as the world has it
    bool _awakeAfterStep = false;   // simulated and awake after the last step
    // The rotation last placed by game code, returned exactly until the next step (Bullet keeps
    // a matrix, whose quaternion may differ in the last bit).
    Quaternion _placedRotation{1, 0, 0, 0};
    int _placedStep = -1;
    int _worldIndex = -1;
    bool _warnedKinematicForce = false;
    // Drawn poses: the pose before and after the last step that moved the body, and the window
    // bookkeeping while the drawn pose is in the transform.
    Vector3 _drawFromPos{0}, _drawToPos{0};
    Quaternion _drawFromRot{1, 0, 0, 0}, _drawToRot{1, 0, 0, 0};
    int _drawStep = -1;
    uint64_t _drawVersion = 0;
    bool _drawApplied = false, _drawWasSynced = false;
    bool PoseInBody() const;
};

}  // namespace engine

SS_ENUM_NAMES(engine::RigidbodyInterpolation, None, Interpolate)
