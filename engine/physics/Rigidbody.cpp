/*
 * Carries a component's settings over to a Bullet rigid body and reports that body's motion and
 * pose. The mass, drag, gravity and constraint setters store their value first and touch the body
 * only if there is one, so they also work before the world has built it. Enabling registers the
 * component with PhysicsWorld, and disabling or destroying it unregisters it. Velocities, forces
 * and sleep act on non-kinematic bodies. The transform's change version tells whether the body or
 * the transform holds the current pose, so code that places the body must record that version
 * afterwards.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using internal::FromBt;
using internal::PhysicsWorld;
using internal::ToBt;

namespace {
// Drag slows a body per step as v' = v / (1 + drag dt); Bullet wants it as a per-second damping fraction.
float DampingOf(float drag) {
    if (drag <= 0) return 0;
    const float dt = Time::FixedDeltaTime();
    const float perStep = 1.0f / (1.0f + drag * dt);
    // Bullet scales velocity by (1 - damping)^dt in a step, so taking the 1/dt power here makes
    // one step give back perStep. With drag 1 and dt 0.02, perStep is about 0.980, its 50th power
    // about 0.37 and the damping about 0.63. The result fits only the dt read in this call.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}
}  // namespace

// The world must let go of the body before it is freed, and the body goes before the shapes it
// points to. _inWorld is read after Unregister, so the body is removed here only if it is still
// marked as in the world.
Rigidbody::~Rigidbody() {
    if (_registered && PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
    if (_body && _inWorld && PhysicsWorld::Exists())
        PhysicsWorld::Get().World()->removeRigidBody(_body.get());
    _body.reset();
    _compound.reset();
    _emptyShape.reset();
}

void Rigidbody::WhenCreated() {}
void Rigidbody::WhenEnabled() {
    PhysicsWorld::Get().Register(this);
}
void Rigidbody::WhenDisabled() {
    if (PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
}
void Rigidbody::WhenDestroyed() {
    if (PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
}

void Rigidbody::SetMass(float mass) {
    // Bullet treats mass 0 as a static body, so the floor keeps a simulated body movable. A NaN
    // fails the comparison and ends up at the floor too.
    _mass = mass > 1e-4f ? mass : 1e-4f;
    if (_body && !_isKinematic) {
        btVector3 inertia(0, 0, 0);
        // The placeholder shape gets no inertia. Bullet turns a zero inertia into a zero inverse,
        // so torques do not spin such a body.
        if (_body->getCollisionShape() != _emptyShape.get())
            _body->getCollisionShape()->calculateLocalInertia(_mass, inertia);
        _body->setMassProps(_mass, inertia);
        _body->updateInertiaTensor();
        ApplyFactors();
    }
}

void Rigidbody::SetDrag(float drag) {
    _drag = drag < 0 ? 0 : drag;
    ApplyDamping();
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = drag < 0 ? 0 : drag;
    ApplyDamping();
}

void Rigidbody::ApplyDamping() {
    if (_body) _body->setDamping(DampingOf(_drag), DampingOf(_angularDrag));
}

void Rigidbody::ApplyFactors() {
    if (!_body) return;
    // A factor of 0 cancels motion along that world axis and 1 leaves it free. FreezePositionY
    // alone (value 4) gives the linear factor (1, 0, 1).
    auto f = [this](int bit) { return (_constraints & bit) ? 0.0f : 1.0f; };
    _body->setLinearFactor(btVector3(f(FreezePositionX), f(FreezePositionY), f(FreezePositionZ)));
    _body->setAngularFactor(btVector3(f(FreezeRotationX), f(FreezeRotationY), f(FreezeRotationZ)));
}

void Rigidbody::ApplyMaterialProps() {
    if (!_body) return;
    // The body takes one material for its whole compound, that of the first solid collider, or
    // null when it has none.
    internal::ApplyMaterial(_body.get(), _solids.empty() ? nullptr : _solids.front()->Material());
}

void Rigidbody::SetUseGravity(bool on) {
    _useGravity = on;
    if (!_body) return;
    // The flag stops Bullet from handing the world's gravity to this body when it is added or the
    // world's gravity changes. The body's own gravity still has to be set below for the change to
    // count now.
    if (on)
        _body->setFlags(_body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        _body->setFlags(_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    _body->setGravity(on ? ToBt(PhysicsWorld::Get().Gravity()) : btVector3(0, 0, 0));
    // A sleeping body would otherwise stay hanging after gravity is switched on.
    if (!_isKinematic) _body->activate(true);
}

void Rigidbody::SetIsKinematic(bool on) {
    if (_isKinematic == on) return;
    _isKinematic = on;
    // Without a registration the new flag is only stored.
    if (!_registered) return;
    // Switch at once so velocities and forces set right after act on the new mode.
    PhysicsWorld& w = PhysicsWorld::Get();
    // Meshes belong to kinematic bodies only: they join or leave with the switch.
    std::vector<MeshCollider*> meshes;
    GetSceneObject()->GetComponentsInChildren(meshes, true);
    for (MeshCollider* m : meshes) {
        m->_dirty = true;
        w.MarkStructureDirty();
    }
    // The sync runs after _isKinematic has changed and the meshes are marked, so it works from the
    // new mode.
    w.SyncStructure();
    Transform* t = GetTransform();
    if (_body) w.PlaceBody(this, t->Position(), t->Rotation(), true);
    w.RebuildBody(this);
}

void Rigidbody::SetConstraints(int constraints) {
    _constraints = constraints;
    ApplyFactors();
}

Vector3 Rigidbody::Velocity() const {
    if (!_body || _isKinematic) return Vector3(0);
    return FromBt(_body->getLinearVelocity());
}

void Rigidbody::SetVelocity(Vector3 v) {
    // A registered component may not have its body yet. Syncing gives the world a chance to build
    // it, since the velocity is stored nowhere else and would be lost.
    if (_registered && !_body) PhysicsWorld::Get().SyncStructure();
    if (!_body || _isKinematic) return;
    _body->setLinearVelocity(ToBt(v));
    // A zero velocity does not wake the body, so code that keeps writing zero lets it sleep.
    if (glm::dot(v, v) > 0) _body->activate(true);
}

Vector3 Rigidbody::AngularVelocity() const {
    if (!_body || _isKinematic) return Vector3(0);
    return FromBt(_body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (_registered && !_body) PhysicsWorld::Get().SyncStructure();
    if (!_body || _isKinematic) return;
    _body->setAngularVelocity(ToBt(w));
    if (glm::dot(w, w) > 0) _body->activate(true);
}

// Forces on a kinematic body do nothing (game code moves it); say so once per body, since a
// striking collider that forgot to go dynamic is a silent fault otherwise.
bool Rigidbody::RefuseKinematicForce(const char* what) {
    if (!_isKinematic) return false;
    if (!_warnedKinematicForce) {
        _warnedKinematicForce = true;
        SS_LOG_WARN("Rigidbody on '{}' is kinematic: {} ignored (make it dynamic first)",
                    GetSceneObject() ? GetSceneObject()->Name() : "?", what);
    }
    return true;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (RefuseKinematicForce(mode == ForceMode::Impulse || mode == ForceMode::VelocityChange ? "impulse"
                                                                                             : "force"))
        return;
    if (!_registered) return;
    // Pending structure changes go in before the force, even when a body already exists.
    PhysicsWorld::Get().SyncStructure();
    if (!_body) return;
    _body->activate(true);
    // _mass can hold 0 when its field is filled without SetMass, so the same floor is applied
    // again.
    const float m = std::max(_mass.Value(), 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            _body->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            _body->applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            _body->applyCentralImpulse(ToBt(force));
            break;
        // An impulse changes velocity by impulse / mass, so multiplying by m cancels the mass. For
        // mass 2 and a change of 3, the impulse is 6 and the velocity grows by 3.
        case ForceMode::VelocityChange:
            _body->applyCentralImpulse(ToBt(force * m));
            break;
    }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (RefuseKinematicForce("torque")) return;
    if (!_registered) return;
    PhysicsWorld::Get().SyncStructure();
    if (!_body) return;
    _body->activate(true);
    btVector3 t = ToBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Scale by the inertia so the change is the same whatever the body's shape.
        btMatrix3x3 invI = _body->getInvInertiaTensorWorld();
        // A body with zero inverse inertia on some axis has no invertible tensor. The torque is
        // then passed on unscaled.
        btMatrix3x3 I = invI.determinant() != 0 ? invI.inverse() : btMatrix3x3::getIdentity();
        t = I * t;
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        _body->applyTorque(t);
    else
        _body->applyTorqueImpulse(t);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (RefuseKinematicForce(mode == ForceMode::Impulse || mode == ForceMode::VelocityChange ? "impulse"
                                                                                             : "force"))
        return;
    if (!_registered) return;
    PhysicsWorld::Get().SyncStructure();
    if (!_body) return;
    _body->activate(true);
    // Bullet wants the offset from the centre of mass along world axes, not the world point
    // itself.
    btVector3 rel = ToBt(position) - _body->getCenterOfMassPosition();
    const float m = std::max(_mass.Value(), 1e-4f);
    btVector3 f = ToBt(force);
    // Only the mass is cancelled here, so the spin this causes still depends on the body's
    // inertia.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= m;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        _body->applyForce(f, rel);
    else
        _body->applyImpulse(f, rel);
}

// Only records the target, so of several calls before it is used the last one wins.
void Rigidbody::MovePosition(Vector3 position) {
    _hasMovePosition = true;
    _movePosition = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    _hasMoveRotation = true;
    _moveRotation = glm::normalize(rotation);
}

// Whether the world holds the pose (the transform may hold a drawn pose or a write of game code).
bool Rigidbody::PoseInBody() const {
    if (!_body || !_inWorld) return false;
    const uint64_t v = GetTransform()->ChangeVersion();
    // An unchanged version means nobody wrote the transform since it last matched the body. A
    // version equal to _drawVersion means the only write was the drawn pose, which must not be
    // taken for a teleport.
    return v == _syncedVersion || (_drawApplied && v == _drawVersion);
}

// A transform written by game code and not yet pushed to the world is the body's pose.
Vector3 Rigidbody::Position() const {
    if (PoseInBody()) return FromBt(_body->getWorldTransform().getOrigin());
    return GetTransform()->Position();
}

Quaternion Rigidbody::Rotation() const {
    if (PoseInBody()) {
        if (_placedStep >= 0 && _placedStep == PhysicsWorld::Get().StepCount()) return _placedRotation;
        return FromBt(_body->getWorldTransform().getRotation());
    }
    return GetTransform()->Rotation();
}

void Rigidbody::SetPosition(Vector3 p) {
    Transform* t = GetTransform();
    t->SetPosition(p);
    if (_body && _inWorld) {
        // Writing the transform has already changed its version, so Rotation() normally reads the
        // transform here. Recording the new version afterwards makes later reads come from the
        // body again.
        PhysicsWorld::Get().PlaceBody(this, p, Rotation(), true);
        _syncedVersion = t->ChangeVersion();
    }
}

void Rigidbody::SetRotation(Quaternion q) {
    Transform* t = GetTransform();
    // A quaternion that is already of unit length keeps its exact bits, so Rotation() can return
    // just what was set.
    if (std::fabs(glm::length(q) - 1.0f) > 1e-6f) q = glm::normalize(q);
    t->SetRotation(q);
    if (_body && _inWorld) {
        PhysicsWorld::Get().PlaceBody(this, Position(), q, true);
        _syncedVersion = t->ChangeVersion();
        _placedRotation = q;
        _placedStep = PhysicsWorld::Get().StepCount();
    }
}

bool Rigidbody::IsSleeping() const {
    return _body && !_isKinematic && _body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (!_body || _isKinematic) return;
    // With the velocities cleared, a later wake-up does not resume the old motion.
    _body->setLinearVelocity(btVector3(0, 0, 0));
    _body->setAngularVelocity(btVector3(0, 0, 0));
    _body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (_body && !_isKinematic) _body->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    if (!_body || _isKinematic) return Vector3(0);
    // Despite its name, the Bullet call takes a world-axis offset from the centre and returns v +
    // w x r. Spinning at 2 rad/s about Y, a point 3 units along X gains (0, 0, -6).
    return FromBt(_body->getVelocityInLocalPoint(ToBt(worldPoint) - _body->getCenterOfMassPosition()));
}

}  // namespace engine
