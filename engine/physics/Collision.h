// Collision: what a behaviour receives in ContactBegins / Stay / Exit. Seen from the receiving
// object: `collider` and `rigidbody` are the other side; contact normals point from the other
// collider towards this one.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Why a contact or an overlap ended: the two separated, or the other collider (or its object)
// was switched off or destroyed while they touched. Read with Physics::EndCause() inside an
// OverlapEnds / ContactEnds hook; things that react to "leaving" check for Left.
enum class ContactEnd { Left, Disabled, Destroyed };

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
    Vector3 point{0};
    Vector3 normal{0};
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

class Collision {
  public:
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body (null when static)
    Vector3 relativeVelocity{0};     // this body's velocity minus the other's, before the step
    Vector3 impulse{0};              // total impulse the solver applied in the step
    std::vector<ContactPoint> contacts;

    int ContactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
    // The object that was hit: the other side's body object, or the collider's own for a static one
    // (a limb of a ragdoll gives the limb).
    SceneObject* GetSceneObject() const;
    Transform* GetTransform() const;
};

}  // namespace engine
