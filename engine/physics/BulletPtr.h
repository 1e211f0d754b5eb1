// Owning pointers to Bullet objects, usable in headers that only declare the Bullet classes (the
// deleter is defined where they are complete). Internal to the physics module.
#pragma once

#include <memory>

class btCollisionObject;
class btRigidBody;
class btCollisionShape;
class btCompoundShape;
class btConeTwistConstraint;

namespace engine::internal {

struct BulletDelete {
    void operator()(btCollisionObject* p) const;
    void operator()(btRigidBody* p) const;
    void operator()(btCollisionShape* p) const;
    void operator()(btCompoundShape* p) const;
    void operator()(btConeTwistConstraint* p) const;
};

template <class T>
using BulletPtr = std::unique_ptr<T, BulletDelete>;

// Takes ownership of a new Bullet object.
template <class T, class... A>
BulletPtr<T> MakeBullet(A&&... args) {
    return BulletPtr<T>(new T(std::forward<A>(args)...));
}

}  // namespace engine::internal
