/*
 * Moves an upright capsule through the Bullet world on request: enabling builds a shape, a ghost
 * object and a kinematic controller, and disabling or destroying takes them down. Move() steps the
 * controller by one displacement, reads back where the ghost ended and writes that to the
 * transform. _syncedVersion holds the transform version last matched to the ghost, so a position
 * set elsewhere is picked up before the next move.
 */
#include "engine/physics/CharacterController.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using internal::FromBt;
using internal::PhysicsWorld;
using internal::ToBt;

CharacterController::CharacterController() = default;
CharacterController::~CharacterController() {
    Release();
}

void CharacterController::WhenEnabled() {
    Create();
}
void CharacterController::WhenDisabled() {
    Release();
}
void CharacterController::WhenDestroyed() {
    Release();
}

// Doubles as a rebuild for the setters, because it releases the old objects first.
void CharacterController::Create() {
    Release();
    PhysicsWorld& w = PhysicsWorld::Get();
    const float r = std::max(0.01f, _radius.Value());
    // Bullet's capsule height is only the cylinder between the caps: height 2 with radius 0.5
    // gives 1. A height below two radii gives 0, which leaves a sphere.
    _shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, _height - 2.0f * r));
    _ghost = std::make_unique<btPairCachingGhostObject>();
    _ghost->setCollisionShape(_shape.get());
    _ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    _ghost->setUserPointer(this);
    _ghost->setUserIndex(internal::kKindController);
    _ghost->setUserIndex3(GetSceneObject()->Layer());
    PlaceAtTransform();
    _controller = std::make_unique<btKinematicCharacterController>(_ghost.get(), _shape.get(), _stepOffset,
                                                                   btVector3(0, 1, 0));
    // Move() is the only thing that moves it: no gravity or fall of its own.
    _controller->setGravity(btVector3(0, 0, 0));
    _controller->setMaxSlope(_slopeLimit * Mathf::Deg2Rad);
    w.World()->addCollisionObject(_ghost.get(), btBroadphaseProxy::CharacterFilter,
                                  btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    w.Register(this);
}

void CharacterController::Release() {
    if (!_ghost) return;
    if (PhysicsWorld::Exists()) {
        PhysicsWorld& w = PhysicsWorld::Get();
        w.World()->removeCollisionObject(_ghost.get());
        w.Unregister(this);
    }
    // The controller points at the ghost and the shape, and the ghost at the shape, so users go
    // before what they use.
    _controller.reset();
    _ghost.reset();
    _shape.reset();
}

void CharacterController::PlaceAtTransform() {
    Transform* t = GetTransform();
    // The transform's rotation is left out, which keeps the capsule upright, and _center is added
    // as a world offset, neither turned nor scaled. Create() calls this before the controller
    // exists, hence the check below.
    btTransform pose(btQuaternion::getIdentity(), ToBt(t->Position() + _center));
    _ghost->setWorldTransform(pose);
    if (_controller) _controller->warp(pose.getOrigin());
    _syncedVersion = t->ChangeVersion();
}

int CharacterController::Move(Vector3 motion) {
    if (!_ghost) return CollisionNone;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncStructure();
    Transform* t = GetTransform();
    if (t->ChangeVersion() != _syncedVersion) PlaceAtTransform();
    btCollisionWorld* world = w.World();
    const Vector3 before = FromBt(_ghost->getWorldTransform().getOrigin());
    world->updateSingleAabb(_ghost.get());
    _controller->setWalkDirection(ToBt(motion));
    _controller->preStep(world);
    // The walk direction is the whole displacement of this step, so the time passed here does not
    // scale it. 1/60 stands in while time is stopped; the velocity below is then zero.
    _controller->playerStep(world, Time::DeltaTime() > 0 ? Time::DeltaTime() : 1.0f / 60.0f);
    _controller->setWalkDirection(btVector3(0, 0, 0));
    const Vector3 after = FromBt(_ghost->getWorldTransform().getOrigin());
    const float dt = Time::DeltaTime();
    _velocity = dt > 0 ? (after - before) / dt : Vector3(0);

    // Grounded: a short sweep down finds a floor no steeper than the slope limit.
    int flags = CollisionNone;
    // Grounded: a short ray down from the capsule's bottom finds a floor no steeper than the
    // slope limit (a sweep would also meet the walls it leans on).
    const btVector3 bottom =
        _ghost->getWorldTransform().getOrigin() - btVector3(0, std::max(_height * 0.5f, _radius.Value()), 0);
    // The ray starts 0.05 inside the capsule so that a floor touching the bottom is still hit.
    // With the bottom at y = 0 and the default skin it runs from 0.05 to -0.08.
    const btVector3 rayFrom = bottom + btVector3(0, 0.05f, 0), rayTo = bottom - btVector3(0, _skinWidth, 0);
    struct Down : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        Down(const btCollisionObject* s, const btVector3& a, const btVector3& b)
            : ClosestRayResultCallback(a, b), self(s) {}
        // Skips the capsule itself, where the ray starts, and objects without contact response,
        // which cannot carry it.
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
                return false;
            return ClosestRayResultCallback::needsCollision(p);
        }
    } down(_ghost.get(), rayFrom, rayTo);
    world->rayTest(rayFrom, rayTo, down);
    // A flat floor has normal y = 1; a 45 degree limit accepts y down to about 0.706, tolerance
    // included.
    _grounded = down.hasHit() && down.m_hitNormalWorld.y() >= std::cos(_slopeLimit * Mathf::Deg2Rad) - 1e-3f;
    if (_grounded) flags |= CollidedBelow;
    const Vector3 moved = after - before;
    Vector3 wanted(motion.x, 0, motion.z), got(moved.x, 0, moved.z);
    // Blocked means more than 1% short of the request: asking for 0.1 sideways and getting 0.05
    // sets the flag. CollidedBelow comes from the ray alone, whatever the motion was.
    if (glm::length(wanted) > 1e-4f && glm::length(got) < glm::length(wanted) * 0.99f) flags |= CollidedSides;
    if (motion.y > 1e-4f && moved.y < motion.y * 0.99f) flags |= CollidedAbove;

    t->SetPosition(after - _center);
    // Takes over the version our own write produced; otherwise the next Move() would warp the
    // ghost again.
    _syncedVersion = t->ChangeVersion();
    return flags;
}

void CharacterController::SetRadius(float r) {
    _radius = r;
    if (_ghost) Create();
}
void CharacterController::SetHeight(float h) {
    _height = h;
    if (_ghost) Create();
}
void CharacterController::SetCenter(Vector3 c) {
    _center = c;
    if (_ghost) PlaceAtTransform();
}
void CharacterController::SetStepOffset(float s) {
    _stepOffset = s;
    if (_controller) _controller->setStepHeight(s);
}

}  // namespace engine
