/*
 * Turns a route into motion, one physics step at a time. MoveToPath's routine asks the provider
 * for the point at the current index and hands it to the navigation controller, which passes it on
 * to the movement controller in its own physics step; that one moves the handle toward it. Arrival
 * is measured from the handle's position and lets the routine advance the index. Components are
 * started and stopped by enabling and disabling them. They look up their neighbours in
 * WhenCreated, while the movement controller's handle and looker are reflected fields.
 */
#include "game/movement/PathFollowing.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

// TopDown is 5 = 1 | 4, so (3, 2, 7) becomes (3, 0, 7).
Vector3 AxisExtensions::ToMovementAxis(Vector3 v, Axis axis) {
    const int bits = static_cast<int>(axis);
    return {(bits & 1) ? v.x : 0.0f, (bits & 2) ? v.y : 0.0f, (bits & 4) ? v.z : 0.0f};
}

// Works axis by axis: (5, -2, 1) between (0, 0, 0) and (3, 3, 3) gives (3, 0, 1).
Vector3 MovementScreenBorder::Clamp(Vector3 value, Vector3 min, Vector3 max) {
    return {engine::Mathf::Clamp(value.x, min.x, max.x), engine::Mathf::Clamp(value.y, min.y, max.y),
            engine::Mathf::Clamp(value.z, min.z, max.z)};
}

// --- Handles ---------------------------------------------------------------------------------------
Vector3 MotionHandleBase::LocalPosition() const {
    return GetTransform()->LocalPosition();
}
// Both calls are virtual, so the pose goes to the body where the handle moves one; roll is set to
// 0.
void MotionHandleBase::SetPosition(Vector3 position, float rotationX, float rotationY) {
    SetPosition(position);
    SetRotation(engine::Quat::Euler(rotationX, rotationY, 0));
}

Vector3 TransformHandle::Position() const {
    return GetTransform()->Position();
}
void TransformHandle::SetPosition(Vector3 p) {
    GetTransform()->SetPosition(p);
}
Quaternion TransformHandle::Rotation() const {
    return GetTransform()->Rotation();
}
void TransformHandle::SetRotation(Quaternion q) {
    GetTransform()->SetRotation(q);
}

Vector3 AttachedBodyHandle::Position() const {
    engine::Rigidbody* b = MovedBody();
    return b ? b->Position() : GetTransform()->Position();
}
void AttachedBodyHandle::SetPosition(Vector3 p) {
    if (engine::Rigidbody* b = MovedBody())
        PlaceBody(*b, p);
    else
        GetTransform()->SetPosition(p);
}
Quaternion AttachedBodyHandle::Rotation() const {
    engine::Rigidbody* b = MovedBody();
    return b ? b->Rotation() : GetTransform()->Rotation();
}
// Both kinds of body turn through MoveRotation; only the setting of a position is left to
// PlaceBody.
void AttachedBodyHandle::SetRotation(Quaternion q) {
    if (engine::Rigidbody* b = MovedBody())
        b->MoveRotation(q);
    else
        GetTransform()->SetRotation(q);
}

void RigidbodyHandle::WhenCreated() {
    _body = GetComponent<engine::Rigidbody>();
}
void RigidbodyHandle::PlaceBody(engine::Rigidbody& body, Vector3 p) {
    body.MovePosition(p);
}
void RigidbodyHandle::MoveByVelocity(Vector3 velocity) {
    if (engine::Rigidbody* b = _body.Get()) b->SetVelocity(velocity);
}

void CharacterControllerHandle::WhenCreated() {
    _controller = GetComponent<engine::CharacterController>();
}
// Looked up on every call, unlike the cached controller, so a rigidbody added after creation is
// moved too.
engine::Rigidbody* CharacterControllerHandle::MovedBody() const {
    return GetComponent<engine::Rigidbody>();
}
void CharacterControllerHandle::PlaceBody(engine::Rigidbody& body, Vector3 p) {
    body.SetPosition(p);
}
void CharacterControllerHandle::Move(Vector3 direction) {
    if (engine::CharacterController* c = _controller.Get()) c->Move(direction);
}
bool CharacterControllerHandle::IsGrounded() const {
    engine::CharacterController* c = _controller.Get();
    return c && c->IsGrounded();
}

// --- Looking ---------------------------------------------------------------------------------------
void SmoothLookAtTarget::WhenCreated() {
    _handle = GetComponent<MotionHandleBase>();
}
void SmoothLookAtTarget::EachPhysicsStep() {
    MotionHandleBase* h = _handle.Get();
    if (!h) return;
    // Height is dropped first, so the object turns about the vertical axis and does not tilt
    // toward a higher or lower target.
    const Vector3 flat = Vector3Extensions::TopDown(_targetDirection);
    // A zero direction has no heading to look along; the object then keeps the rotation it has.
    if (engine::Vec::SqrMagnitude(flat) < 1e-12f) return;
    const Quaternion goal = engine::Quat::LookRotation(flat, engine::Vec3::Up);
    h->SetRotation(
        engine::Quat::RotateTowards(h->Rotation(), goal, RotateSpeed * engine::Time::DeltaTime() * 365.0f));
}

// --- Movement --------------------------------------------------------------------------------------
void MovementControllerBase::StartMovement() {
    // WhenEnabled calls this as well, so it relies on SetEnabled doing nothing when the component
    // is already enabled; otherwise the two would call each other without end.
    SetEnabled(true);
    if (IsLookingAtPath)
        if (LookingAt* l = LookingAtFunction.Get()) l->SetEnabled(true);
}
void MovementControllerBase::StopMovement() {
    SetEnabled(false);
    // Switched off whatever IsLookingAtPath says, so clearing that flag during a walk cannot leave
    // the looker turning.
    if (LookingAt* l = LookingAtFunction.Get()) l->SetEnabled(false);
}
void MovementControllerBase::WhenEnabled() {
    StartMovement();
    OnEnableOverride();
}
void MovementControllerBase::WhenDisabled() {
    StopMovement();
    OnDisableOverride();
}

void ManualMovementController::InvokeUpdate(Vector3 targetPosition, float deltaTime) {
    MotionHandleBase* h = _handle.Get();
    if (!h) return;
    const Vector3 target = AxisExtensions::ToMovementAxis(targetPosition, _parameters.FollowAxis());
    // MoveTowards stops on the target instead of overshooting; at speed 4 and a 0.02 s step it
    // covers at most 0.08.
    const Vector3 next =
        engine::Vec::MoveTowards(h->Position(), target, _parameters.MovementSpeed * deltaTime);
    h->SetPosition(next);
    if (IsLookingAtPath)
        if (LookingAt* l = LookingAtFunction.Get())
            l->SetTargetDirection(engine::Vec::Normalized(next - h->Position()));
    // Carries the configured speed, not the distance covered, and is raised even when the handle
    // already stands on the target.
    Moved.Invoke(_parameters.MovementSpeed);
}

// --- Navigation ------------------------------------------------------------------------------------
void ManualNavigationController::WhenCreated() {
    _controller = GetComponent<MovementControllerBase>();
}
bool ManualNavigationController::IsDestinationReached() const {
    const MovementControllerBase* c = _controller.Get();
    const MotionHandleBase* h = c ? c->Handle() : nullptr;
    // Height is ignored, so a target straight above or below counts as reached. Without a movement
    // controller or a handle the object's own transform is measured.
    const Vector3 here = Vector3Extensions::TopDown(h ? h->Position() : GetTransform()->Position());
    const float d = engine::Vec::Distance(here, Vector3Extensions::TopDown(_destinationPoint));
    // Approximately lets a distance that misses the limit by rounding alone count as reached.
    return d < _distanceToRich || engine::Mathf::Approximately(d, _distanceToRich);
}
void ManualNavigationController::SetDestination(Vector3 destination) {
    _destinationPoint = destination;
    // Enabling the movement controller runs its StartMovement, which can wake the looker; enabling
    // this component brings the physics steps that do the walking.
    if (MovementControllerBase* c = _controller.Get()) c->SetEnabled(true);
    SetEnabled(true);
}
void ManualNavigationController::SetPosition(Vector3 position) {
    MovementControllerBase* c = _controller.Get();
    if (MotionHandleBase* h = c ? c->Handle() : nullptr)
        h->SetPosition(position);
    else
        GetTransform()->SetPosition(position);
}
void ManualNavigationController::UpdateRoute(float deltaTime) {
    if (MovementControllerBase* c = _controller.Get()) c->InvokeUpdate(_destinationPoint, deltaTime);
}
void ManualNavigationController::EachPhysicsStep() {
    UpdateRoute(engine::Time::FixedDeltaTime());
}

// --- Followers -------------------------------------------------------------------------------------
bool PathFollower::IsPathCompleted() const {
    IPathProvider* p = Provider();
    return p ? p->IsCompleted(_currentPathIndex) : false;
}
std::vector<Vector3> PathFollower::GetNextTargets() {
    throw std::logic_error("PathFollower::GetNextTargets is not implemented");
}
void PathFollower::ChangeProvider(IPathProvider* provider, int pointIndex) {
    // Passing the current provider changes nothing, not even the index, so pointIndex cannot be
    // used to jump along the same route.
    if (provider == Provider()) return;
    _pathProvider = provider;
    if (!provider) StopRoute();
    _currentPathIndex = pointIndex;
}

void MoveToPath::WhenCreated() {
    _navigationController = GetComponent<ManualNavigationController>();
}
void MoveToPath::AtFirstFrame() {
    if (Provider()) StartRoute();
}
void MoveToPath::EachLateFrame() {
    // Picks up a provider that was set straight in the field, and a start that StartRoute put off
    // because the object was inactive.
    if (Provider() && !_movementRoutine) StartRoute();
}
void MoveToPath::ChangeProvider(IPathProvider* provider, int pointIndex) {
    // Must be read before the base call, which overwrites the provider.
    IPathProvider* before = Provider();
    PathFollower::ChangeProvider(provider, pointIndex);
    if (provider && provider != before) {
        _isCompleted = false;
        // Does nothing while a routine runs; that routine reads Provider() afresh in each step and
        // so carries on along the new route.
        StartRoute();
    }
}
void MoveToPath::StartRoute() {
    // A finished route returns before SetEnabled, so the components are not woken for it.
    if (_movementRoutine || IsPathCompleted()) return;
    SetEnabled(true);
    if (ManualNavigationController* n = _navigationController.Get()) n->SetEnabled(true);
    if (!IsActiveAndEnabled()) return;
    _movementRoutine = StartRoutine(RouteRoutine());
}
// Keeps the index, so a later StartRoute resumes at the same point.
void MoveToPath::StopRoute() {
    SetEnabled(false);
    if (ManualNavigationController* n = _navigationController.Get()) {
        if (MovementControllerBase* c = n->Controller()) c->StopMovement();
        n->SetEnabled(false);
    }
    if (_movementRoutine) StopRoutine(_movementRoutine);
    _movementRoutine = {};
}
void MoveToPath::CompleteRoute() {
    // Stopping comes before the events: a listener that calls ChangeProvider finds the handle
    // cleared and can start the next route, which a later stop would cancel.
    StopRoute();
    _isCompleted = true;
    _pathCompleted.Invoke();
    Events.Completed.Invoke();
}
engine::Routine MoveToPath::RouteRoutine() {
    while (true) {
        IPathProvider* provider = Provider();
        ManualNavigationController* nav = _navigationController.Get();
        if (!provider || !nav) {
            // Clearing the handle marks the route as not running, so that EachLateFrame can start
            // it again.
            _movementRoutine = {};
            co_return;
        }
        if (nav->IsDestinationReached()) {
            // With three points the index runs 0, 1, 2; reaching the last makes it 3, which
            // completes the route.
            GoToNext();
            if (IsPathCompleted()) {
                if (!_loop) {
                    CompleteRoute();
                    co_return;
                }
                Clear();
                // A looped route does not walk back from the last point: the object is placed at
                // the start and index 0 becomes the next target.
                nav->SetPosition(provider->StartPosition());
            }
        }
        // When the provider has no point for the index, the navigation controller keeps its former
        // destination.
        if (std::optional<Vector3> target = provider->GetTargetPosition(_currentPathIndex))
            nav->SetDestination(*target);
        // One arrival check per physics step, so the index advances by one at most in a step.
        co_await engine::WaitPhysicsStep();
    }
}

}  // namespace game
