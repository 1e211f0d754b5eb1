/*
 * Holds the settings of a joint and tells the physics world when they change; no constraint is
 * built here. Setters store the value and raise _dirty, even while unregistered, and a registered
 * joint also marks the world's structure dirty. Enabling registers the joint, while disabling,
 * destroying or deleting it unregisters it if the world still exists.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using internal::PhysicsWorld;

CharacterJoint::~CharacterJoint() {
    if (_registered && PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
}

void CharacterJoint::WhenEnabled() {
    PhysicsWorld::Get().Register(this);
}
void CharacterJoint::WhenDisabled() {
    if (PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
}
void CharacterJoint::WhenDestroyed() {
    if (PhysicsWorld::Exists()) PhysicsWorld::Get().Unregister(this);
}

// For changes to the partner, anchor or axes: frames computed from the old values no longer fit,
// so they are dropped as well.
void CharacterJoint::Changed() {
    _hasFrames = false;
    _dirty = true;
    if (_registered) PhysicsWorld::Get().MarkStructureDirty();
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = body;
    Changed();
}
void CharacterJoint::SetAnchor(Vector3 a) {
    _anchor = a;
    Changed();
}
void CharacterJoint::SetAxis(Vector3 a) {
    _axis = a;
    Changed();
}
void CharacterJoint::SetSwingAxis(Vector3 a) {
    _swingAxis = a;
    Changed();
}
// Limits keep the joint's frames: only the spans change.
void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& l) {
    _lowTwistLimit = l;
    _dirty = true;
    if (_registered) PhysicsWorld::Get().MarkStructureDirty();
}
void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& l) {
    _highTwistLimit = l;
    _dirty = true;
    if (_registered) PhysicsWorld::Get().MarkStructureDirty();
}
void CharacterJoint::SetSwing1Limit(const SoftJointLimit& l) {
    _swing1Limit = l;
    _dirty = true;
    if (_registered) PhysicsWorld::Get().MarkStructureDirty();
}
void CharacterJoint::SetSwing2Limit(const SoftJointLimit& l) {
    _swing2Limit = l;
    _dirty = true;
    if (_registered) PhysicsWorld::Get().MarkStructureDirty();
}
// Does not touch the geometry, so like the limits it keeps the frames and with them the rest pose.
void CharacterJoint::SetEnableCollision(bool on) {
    _enableCollision = on;
    _dirty = true;
    if (_registered) PhysicsWorld::Get().MarkStructureDirty();
}

}  // namespace engine
