// Walking a route: a follower takes targets from a route one at a time, once per physics step;
// a navigation controller drives a movement controller, which moves a motion handle at a fixed
// speed and can turn the object toward its motion through a looker.
//
// Index
//   Axis, AxisExtensions, Vector3Extensions
//   MotionParameters, ExtendedMotionParameters
//   MotionHandleBase: TransformHandle, AttachedBodyHandle (RigidbodyHandle, CharacterControllerHandle)
//   LookingAt, SmoothLookAtTarget
//   IMovementModify, MovementScreenBorder
//   MovementControllerBase, ManualMovementController
//   NavigationControllerBase, ManualNavigationController
//   IPathFollower, PathFollower, MoveToPath
#pragma once

#include <functional>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/movement/PathProviders.h"

namespace engine {
class Rigidbody;
class CharacterController;
}  // namespace engine

namespace game {

// X, Y and Z are single bits and the other names are their sums: Full2D is 1 + 2, TopDown 1 + 4,
// Full3D 1 + 2 + 4. A new name also needs an entry in EnumInfoOf at the end of this header.
enum class Axis : int { X = 1, Y = 2, Z = 4, Full2D = 3, TopDown = 5, Full3D = 7 };

struct AxisExtensions {
    // Keeps each component whose bit is set and zeroes the others.
    static engine::Vector3 ToMovementAxis(engine::Vector3 v, Axis axis);
};
struct Vector3Extensions {
    // Projects onto the ground plane, so distances and headings made from the result ignore
    // height.
    static engine::Vector3 TopDown(engine::Vector3 v) { return {v.x, 0, v.z}; }
};

// MovementSpeed is in units per second, since the movement controller multiplies it by the step
// time.
struct MotionParameters : engine::Reflectable {
    SS_CLASS(MotionParameters, engine::Reflectable)
    SS_FIELDS(MovementSpeed, RotationSpeed)
    float MovementSpeed = 4;
    float RotationSpeed = 1;
};

struct ExtendedMotionParameters : MotionParameters {
    SS_CLASS(ExtendedMotionParameters, MotionParameters)
    SS_FIELDS(_followAxis)
    Axis FollowAxis() const { return _followAxis; }
    // The axes on which the target's coordinates are kept; ToMovementAxis zeroes the rest before
    // the handle is moved.
    Axis _followAxis = Axis::TopDown;
};

// --- Motion handles --------------------------------------------------------------------------------
class MotionHandleBase : public engine::Behaviour {
  public:
    // The one interface through which movement, navigation and looking read and write a pose, so
    // that they need not know whether a transform or a body is moved.
    SS_CLASS(MotionHandleBase, engine::Behaviour)
    SS_FIELDS()
    virtual engine::Vector3 Position() const = 0;
    virtual void SetPosition(engine::Vector3 p) = 0;
    virtual engine::Quaternion Rotation() const = 0;
    virtual void SetRotation(engine::Quaternion q) = 0;
    // Comes from the transform for every kind of handle, also where Position is read from a body.
    engine::Vector3 LocalPosition() const;
    // An override of the one-argument SetPosition hides this overload, so the derived handles
    // bring it back with a using declaration.
    void SetPosition(engine::Vector3 position, float rotationX, float rotationY);
};

class TransformHandle : public MotionHandleBase {
  public:
    SS_CLASS(TransformHandle, MotionHandleBase)
    SS_FIELDS()
    engine::Vector3 Position() const override;
    void SetPosition(engine::Vector3 p) override;
    using MotionHandleBase::SetPosition;
    engine::Quaternion Rotation() const override;
    void SetRotation(engine::Quaternion q) override;
};

// A handle that moves the rigidbody it finds (or its own transform where there is none): the
// two kinds below differ only in where the body comes from and how a position is set.
class AttachedBodyHandle : public MotionHandleBase {
  public:
    SS_CLASS(AttachedBodyHandle, MotionHandleBase)
    SS_FIELDS()
    engine::Vector3 Position() const override;
    void SetPosition(engine::Vector3 p) override;
    using MotionHandleBase::SetPosition;
    engine::Quaternion Rotation() const override;
    void SetRotation(engine::Quaternion q) override;

  protected:
    // May return null; the four pose methods then fall back to the transform.
    virtual engine::Rigidbody* MovedBody() const = 0;
    // Called only with the body that MovedBody has just returned, hence a reference.
    virtual void PlaceBody(engine::Rigidbody& body, engine::Vector3 p) = 0;
};

class RigidbodyHandle : public AttachedBodyHandle {
  public:
    SS_CLASS(RigidbodyHandle, AttachedBodyHandle)
    SS_FIELDS()
    void MoveByVelocity(engine::Vector3 velocity);
    // Null before WhenCreated has run and where the object has no rigidbody.
    engine::Rigidbody* Body() const { return _body.Get(); }

  protected:
    void WhenCreated() override;
    engine::Rigidbody* MovedBody() const override { return _body.Get(); }
    void PlaceBody(engine::Rigidbody& body, engine::Vector3 p) override;

  private:
    // Found once, in WhenCreated, and not reflected, so it cannot be set from an asset.
    engine::Ref<engine::Rigidbody> _body;
};

// Works with two components: the character controller serves Move and IsGrounded, while the pose
// is read from and written to the rigidbody. Either may be absent.
class CharacterControllerHandle : public AttachedBodyHandle {
  public:
    SS_CLASS(CharacterControllerHandle, AttachedBodyHandle)
    SS_FIELDS()
    void Move(engine::Vector3 direction);
    // False also when there is no character controller.
    bool IsGrounded() const;

  protected:
    void WhenCreated() override;
    engine::Rigidbody* MovedBody() const override;
    void PlaceBody(engine::Rigidbody& body, engine::Vector3 p) override;

  private:
    engine::Ref<engine::CharacterController> _controller;
};

// --- Looking ---------------------------------------------------------------------------------------
class LookingAt : public engine::Behaviour {
  public:
    SS_CLASS(LookingAt, engine::Behaviour)
    SS_FIELDS()
    virtual engine::Vector3 TargetDirection() const = 0;
    // Takes a direction, not a point to look at. The movement controller calls it and switches the
    // looker on and off with the walk.
    virtual void SetTargetDirection(engine::Vector3 d) = 0;
};

class SmoothLookAtTarget final : public LookingAt {
  public:
    SS_CLASS(SmoothLookAtTarget, LookingAt)
    SS_FIELDS(RotateSpeed, _directionTolerance)
    engine::Vector3 TargetDirection() const override { return _targetDirection; }
    // Stores the direction and nothing more; the turning is spread over the physics steps that
    // follow, so this may be called at any rate.
    void SetTargetDirection(engine::Vector3 d) override { _targetDirection = d; }

    // Scales the largest turn of one physics step: doubling it halves the time a turn takes.
    float RotateSpeed = 1;
    float _directionTolerance = 0;

  protected:
    void WhenCreated() override;
    void EachPhysicsStep() override;

  private:
    // Zero until the first SetTargetDirection, and a zero direction leaves the rotation alone.
    engine::Vector3 _targetDirection{0};
    // The handle on the same object. Without one the looker does nothing.
    engine::Ref<MotionHandleBase> _handle;
};

class IMovementModify {
  public:
    virtual ~IMovementModify() = default;
    virtual engine::Vector3 OverrideDirection(engine::Vector3 startPos, engine::Vector3 dir) = 0;
};

class MovementScreenBorder : public engine::Behaviour, public IMovementModify {
  public:
    SS_CLASS(MovementScreenBorder, engine::Behaviour)
    SS_FIELDS()
    engine::Vector3 OverrideDirection(engine::Vector3 startPos, engine::Vector3 dir) override {
        (void)startPos;
        return dir;
    }
    static engine::Vector3 Clamp(engine::Vector3 value, engine::Vector3 min, engine::Vector3 max);
};

// --- Movement --------------------------------------------------------------------------------------
class MovementControllerBase : public engine::Behaviour {
  public:
    // Moves a handle when told to. It has no tick of its own: the navigation controller calls
    // InvokeUpdate, and enabling or disabling the component starts or stops the movement and its
    // looker.
    SS_CLASS(MovementControllerBase, engine::Behaviour)
    SS_FIELDS(_handle, IsLookingAtPath, LookingAtFunction, _parameters)

    virtual void StartMovement();
    virtual void StopMovement();
    // The caller supplies the step time, so the same code serves a physics step or a manual
    // update.
    virtual void InvokeUpdate(engine::Vector3 targetPosition, float deltaTime) = 0;
    // The two hooks run after StartMovement and StopMovement. A derived class should use them
    // rather than override WhenEnabled or WhenDisabled, which would drop those calls.
    virtual void OnEnableOverride() {}
    virtual void OnDisableOverride() {}

    MotionHandleBase* Handle() const { return _handle.Get(); }
    ExtendedMotionParameters& Parameters() { return _parameters; }

    // Not looked up by the code, so it has to be assigned. While it is null InvokeUpdate returns
    // early: nothing moves and Moved is not raised.
    engine::Ref<MotionHandleBase> _handle;
    // Decides whether StartMovement enables the looker and whether InvokeUpdate gives it
    // directions.
    bool IsLookingAtPath = false;
    engine::Ref<LookingAt> LookingAtFunction;
    ExtendedMotionParameters _parameters;
    // Raised at the end of an update with MovementSpeed as its argument.
    engine::Event<float> Moved;

  protected:
    void WhenEnabled() override;
    void WhenDisabled() override;
    bool _switching = false;
};

class ManualMovementController : public MovementControllerBase {
  public:
    SS_CLASS(ManualMovementController, MovementControllerBase)
    SS_FIELDS()
    void InvokeUpdate(engine::Vector3 targetPosition, float deltaTime) override;

  protected:
    void AtFirstFrame() override { StartMovement(); }
};

// --- Navigation ------------------------------------------------------------------------------------
class NavigationControllerBase : public engine::Behaviour {
  public:
    // What a follower needs from navigation: give it a destination, ask whether it is reached, or
    // place the object at once.
    SS_CLASS(NavigationControllerBase, engine::Behaviour)
    SS_FIELDS()
    virtual engine::Vector3 DestinationPoint() const = 0;
    virtual void SetDestinationPoint(engine::Vector3 p) = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsDestinationReached() const = 0;
    virtual void SetDestination(engine::Vector3 destination) = 0;
    // Places the object at the position directly instead of walking it there; the destination
    // stays as it was.
    virtual void SetPosition(engine::Vector3 position) = 0;
    virtual void UpdateRoute(float deltaTime) = 0;
};

class ManualNavigationController : public NavigationControllerBase {
  public:
    SS_CLASS(ManualNavigationController, NavigationControllerBase)
    SS_FIELDS(_distanceToRich)

    engine::Vector3 DestinationPoint() const override { return _destinationPoint; }
    // Changes the target without enabling anything, unlike SetDestination, so a stopped controller
    // stays stopped.
    void SetDestinationPoint(engine::Vector3 p) override { _destinationPoint = p; }
    // The component's own flag. It says nothing of whether a destination is left to reach.
    bool IsActive() const override { return Enabled(); }
    bool IsDestinationReached() const override;
    void SetDestination(engine::Vector3 destination) override;
    void SetPosition(engine::Vector3 position) override;
    void UpdateRoute(float deltaTime) override;
    // May be null. MoveToPath uses it to stop the movement controller along with the route.
    MovementControllerBase* Controller() const { return _controller.Get(); }

    // The arrival radius, measured on the ground plane. At 0.2 the follower turns to the next
    // point shortly before it stands on this one, which rounds corners a little.
    float _distanceToRich = 0.2f;

  protected:
    void WhenCreated() override;
    void EachPhysicsStep() override;

  private:
    // Looked up as the base type, so another kind of movement controller on the object works as
    // well.
    engine::Ref<MovementControllerBase> _controller;
    engine::Vector3 _destinationPoint{0};
};

// --- Followers -------------------------------------------------------------------------------------
class IPathFollower {
  public:
    virtual ~IPathFollower() = default;
    // May be null, which means that no route is assigned.
    virtual IPathProvider* Provider() const = 0;
    virtual bool IsPathCompleted() const = 0;
    virtual int CurrentPathIndex() const = 0;
    virtual void GoToNext() = 0;
    virtual std::vector<engine::Vector3> GetNextTargets() = 0;
    virtual void Clear() = 0;
    // pointIndex is the index from which the new route is walked.
    virtual void ChangeProvider(IPathProvider* provider, int pointIndex) = 0;
};

class PathFollower : public engine::Behaviour, public IPathFollower {
  public:
    SS_CLASS(PathFollower, engine::Behaviour)
    SS_FIELDS(_pathProvider)

    IPathProvider* Provider() const override { return _pathProvider.Get(); }
    bool IsPathCompleted() const override;
    int CurrentPathIndex() const override { return _currentPathIndex; }
    // Has no upper bound: the index may pass the last point, so callers check IsPathCompleted
    // afterwards.
    void GoToNext() override { ++_currentPathIndex; }
    // Not supported: throws std::logic_error.
    std::vector<engine::Vector3> GetNextTargets() override;
    // Resets the index alone; the object is neither moved nor started.
    void Clear() override { _currentPathIndex = 0; }
    virtual engine::Event<>& PathCompleted() = 0;
    virtual void StartRoute() = 0;
    virtual void StopRoute() = 0;
    void ChangeProvider(IPathProvider* provider, int pointIndex) override;

    // Reflected, so a route can come from the asset; writing it directly skips the index change
    // and the stop that ChangeProvider makes.
    engine::Ref<IPathProvider> _pathProvider;

  protected:
    int _currentPathIndex = 0;
};

class MoveToPath : public PathFollower {
  public:
    // Walks the route in a routine. The handle of that routine is the running state, which
    // StartRoute, StopRoute and EachLateFrame rely on to keep at most one going.
    SS_CLASS(MoveToPath, PathFollower)
    SS_FIELDS(_loop, Events)

    struct Callbacks : engine::Reflectable {
        // Reflected counterpart of PathCompleted, so listeners can be set in the asset; it is
        // invoked right after that event.
        SS_CLASS(Callbacks, engine::Reflectable)
        SS_FIELDS(Completed)
        engine::CallbackList<> Completed;
    };

    engine::Event<>& PathCompleted() override { return _pathCompleted; }
    void StartRoute() override;
    void StopRoute() override;
    void ChangeProvider(IPathProvider* provider, int pointIndex) override;
    bool IsRouteRunning() const { return static_cast<bool>(_movementRoutine); }
    // True after the end of an unlooped route, until ChangeProvider brings a different provider.
    // StopRoute alone does not set it.
    bool IsCompletedFlag() const { return _isCompleted; }

    // Read when the last point is reached, so it can be switched during the walk. A looped route
    // does not raise the completion events.
    bool _loop = false;
    Callbacks Events;

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;
    void EachLateFrame() override;

  private:
    engine::Routine RouteRoutine();
    void CompleteRoute();
    engine::Event<> _pathCompleted;
    engine::Ref<ManualNavigationController> _navigationController;
    // Must be emptied wherever the routine ends; a handle left behind would make StartRoute return
    // at once.
    engine::RoutineHandle _movementRoutine;
    bool _isCompleted = false;
};

}  // namespace game

// Axis is a set of flags: its names carry their own values (1, 2, 3, 4, 5, 7).
template <>
struct engine::EnumTraits<game::Axis> {
    static constexpr bool defined = true;
    static const char* Name() { return "Axis"; }
    // Gives no names: the values are not consecutive (6 has none), and the pairs of value and name
    // stand in EnumInfoOf below.
    static std::vector<const char*> Names() { return {}; }
};
// A full specialisation is not inline by itself, so the keyword is needed in a header that several
// sources include. It must also be seen before the first use for Axis.
template <>
inline const engine::EnumInfo& engine::EnumInfoOf<game::Axis>() {
    static const EnumInfo info{"Axis",
                               {{1, "X"}, {2, "Y"}, {3, "Full2D"}, {4, "Z"}, {5, "TopDown"}, {7, "Full3D"}}};
    return info;
}
