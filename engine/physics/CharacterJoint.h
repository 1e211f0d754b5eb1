// CharacterJoint: a cone-twist joint between this object's body and `connectedBody` (or the
// world), with soft limits for twisting about `axis` and swinging about `swingAxis` and the
// axis perpendicular to both. Used by ragdolls.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/BulletPtr.h"
#include "engine/physics/Rigidbody.h"

class btConeTwistConstraint;

namespace engine {

namespace internal {
class PhysicsWorld;
}

// A joint limit in degrees; bounciness and contactDistance are kept for tools and tuning.
struct SoftJointLimit : public Reflectable {
    SS_CLASS(SoftJointLimit, Reflectable)
    SS_FIELDS(limit, bounciness, contactDistance)
    float limit = 0;
    float bounciness = 0;
    float contactDistance = 0;
    SoftJointLimit() = default;
    SoftJointLimit(float l, float b, float c) : limit(l), bounciness(b), contactDistance(c) {}
};

class CharacterJoint : public Component {
  public:
    SS_CLASS(CharacterJoint, Component)
    SS_FIELDS(_connectedBody, _anchor, _axis, _swingAxis, _lowTwistLimit, _highTwistLimit, _swing1Limit,
              _swing2Limit, _enableCollision)

    ~CharacterJoint() override;

    Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    Vector3 Anchor() const { return _anchor; }
    void SetAnchor(Vector3 a);
    Vector3 Axis() const { return _axis; }
    void SetAxis(Vector3 a);
    Vector3 SwingAxis() const { return _swingAxis; }
    void SetSwingAxis(Vector3 a);
    const SoftJointLimit& LowTwistLimit() const { return _lowTwistLimit; }
    void SetLowTwistLimit(const SoftJointLimit& l);
    const SoftJointLimit& HighTwistLimit() const { return _highTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& l);
    const SoftJointLimit& Swing1Limit() const { return _swing1Limit; }
    void SetSwing1Limit(const SoftJointLimit& l);
    const SoftJointLimit& Swing2Limit() const { return _swing2Limit; }
    void SetSwing2Limit(const SoftJointLimit& l);
    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool on);
    // Whether the joint currently binds two bodies in the world.
    bool IsActive() const { return _constraint != nullptr; }

    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    friend class internal::PhysicsWorld;
    void Changed();
    Ref<Rigidbody> _connectedBody;
    Vector3 _anchor{0};
    Vector3 _axis{1, 0, 0};
    Vector3 _swingAxis{0, 1, 0};
    SoftJointLimit _lowTwistLimit{-20, 0, 0};
    SoftJointLimit _highTwistLimit{70, 0, 0};
    SoftJointLimit _swing1Limit{40, 0, 0};
    SoftJointLimit _swing2Limit{40, 0, 0};
    bool _enableCollision = false;

    internal::BulletPtr<btConeTwistConstraint> _constraint;
    Rigidbody* _boundA = nullptr;
    Rigidbody* _boundB = nullptr;
    bool _registered = false;
    bool _dirty = true;
    // Joint frames in the two bodies' spaces, fixed at the first binding so later re-bindings
    // (after a disable) keep the original rest pose.
    bool _hasFrames = false;
    Vector3 _frameAPos{0}, _frameBPos{0};
    Quaternion _frameARot{1, 0, 0, 0}, _frameBRot{1, 0, 0, 0};
    Rigidbody* _framesB = nullptr;
};

}  // namespace engine
