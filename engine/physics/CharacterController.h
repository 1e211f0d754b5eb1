// CharacterController: a capsule moved by game code with sliding along walls and steps
// (Bullet's kinematic character controller). It is not pushed by the simulation; setting its
// transform places it directly.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/InRange.h"
#include "engine/core/Math.h"

class btPairCachingGhostObject;
class btKinematicCharacterController;
class btCapsuleShape;

namespace engine {

namespace internal {
class PhysicsWorld;
}

enum CollisionFlags : int { CollisionNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

class CharacterController : public Component {
  public:
    SS_CLASS(CharacterController, Component)
    SS_FIELDS(_radius, _height, _center, _stepOffset, _slopeLimit, _skinWidth)

    CharacterController();
    ~CharacterController() override;

    // Moves by `motion` at once, sliding along what it meets. Returns where it was blocked.
    int Move(Vector3 motion);
    bool IsGrounded() const { return _grounded; }
    Vector3 Velocity() const { return _velocity; }

    float Radius() const { return _radius; }
    void SetRadius(float r);
    float Height() const { return _height; }
    void SetHeight(float h);
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 c);
    float StepOffset() const { return _stepOffset; }
    void SetStepOffset(float s);
    float SlopeLimit() const { return _slopeLimit; }

    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    friend class internal::PhysicsWorld;
    void Create();
    void Release();
    void PlaceAtTransform();
    InRange<float, 0, 10000> _radius = 0.5f;
    InRange<float, 0, 10000> _height = 2.0f;
    Vector3 _center{0};
    float _stepOffset = 0.3f;
    float _slopeLimit = 45.0f;
    float _skinWidth = 0.08f;

    std::unique_ptr<btPairCachingGhostObject> _ghost;
    std::unique_ptr<btCapsuleShape> _shape;
    std::unique_ptr<btKinematicCharacterController> _controller;
    bool _grounded = false;
    Vector3 _velocity{0};
    uint64_t _syncedVersion = 0;
};

}  // namespace engine
