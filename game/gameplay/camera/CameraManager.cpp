/*
 * Moves and turns the camera after a target through switchable states. Once per late frame, or per
 * physics step in Rigidbody mode, the manager has the switcher update its active state, which
 * hands goals to the mover and the rotator. Those two only record a goal and do the actual motion
 * in their own callbacks. The switcher blends speed, offset and field of view when the state
 * changes, and the animator freezes the switcher while a camera animation plays.
 */
#include "game/gameplay/camera/CameraManager.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/gameplay/GameStateHandler.h"

namespace game {

using engine::Vector3;

namespace {
// Without a handler the camera counts as not paused, so it also works in scenes that have none.
bool Paused() {
    GameStateHandler* h = GameStateHandler::Instance();
    return h && h->IsPaused();
}
// Signed shortest turn from a to b in degrees: from 350 to 10 the remainder is -340, and adding
// 360 gives 20.
float DeltaYaw(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
}  // namespace

// States -------------------------------------------------------------------------------------------
void FollowCameraState::OnUpdate(float delta) {
    // The offset and speed come from the switcher's blended values, not from this state's own
    // fields, so a change of state glides instead of jumping. The step's delta becomes the
    // duration of the move.
    CameraManager* m = CameraManager::Instance();
    CameraStateSwitcher* s = Controller.Get();
    if (!m || !s) return;
    if (CameraMover* mover = m->Mover())
        mover->MoveTowards(m->GetTargetPosition() + s->SmoothedOffset, s->SmoothSpeed, delta);
    // The look target is a point to turn toward (its position), not a rotation; a state that looks
    // without a look target of its own looks at what the camera follows.
    if (!lookAt) return;
    CameraRotator* r = m->Rotator();
    if (!r) return;
    if (engine::Transform* t = lookAtTarget.Get())
        r->RotateTowards(t->Position());
    else if (m->_targetTransform || m->_targetRigidbody)
        r->RotateTowards(m->GetTargetPosition());
}

// Switcher -----------------------------------------------------------------------------------------
void CameraStateSwitcher::AtFirstFrame() {
    // The starting pose is recorded before any state can move the camera, because ResetStates
    // returns to it.
    _initialState.position = GetTransform()->Position();
    _initialState.rotation = GetTransform()->Rotation();
    for (auto& s : _states)
        if (CameraState* st = s.Get()) st->Init(this);
    SetFirstState();
}

int CameraStateSwitcher::StateIndex() const {
    for (size_t i = 0; i < _states.size(); ++i)
        if (_states[i].Get() == State.Get()) return static_cast<int>(i);
    return -1;
}

void CameraStateSwitcher::SetFirstState() {
    if (!_states.empty()) TryChangeState(_states.front().Get());
}

void CameraStateSwitcher::SetNextState() {
    if (_states.empty()) return;
    // No state, or one outside the list, gives -1 and so leads to the first entry. With three
    // states, index 2 leads to 3 % 3 = 0.
    const int i = State ? StateIndex() : -1;
    TryChangeState(_states[static_cast<size_t>(i + 1) % _states.size()].Get());
}

void CameraStateSwitcher::SetPreviousState() {
    if (_states.empty()) return;
    const int n = static_cast<int>(_states.size());
    const int i = State ? StateIndex() : 0;
    // Adding n keeps the left side of % from going negative: with three states, index 0 gives (0 -
    // 1 + 3) % 3 = 2, the last one.
    TryChangeState(_states[static_cast<size_t>((i - 1 + n) % n)].Get());
}

void CameraStateSwitcher::ResetStates() {
    GetTransform()->SetPositionAndRotation(_initialState.position, _initialState.rotation);
}

void CameraStateSwitcher::UpdateState(float delta) {
    // Freezing stops only the state's updates; a transition already running still blends speed,
    // offset and field of view.
    if (CameraState* s = State.Get(); s && !_isFreezed) s->OnUpdate(delta);
}

void CameraStateSwitcher::TryChangeState(CameraState* state) {
    if (!state) return;
    // The blend starts from the current values, not the old state's targets, so a change in the
    // middle of a transition continues smoothly.
    _fromSpeed = SmoothSpeed;
    _fromOffset = SmoothedOffset;
    State = state;
    engine::Camera* cam = nullptr;
    if (CameraManager* m = CameraManager::Instance())
        if (CameraHolder* h = m->Holder()) cam = h->Main();
    _fromFov = cam ? cam->FieldOfView() : state->fov;
    // The old tween has to stop first, or two of them would write the same values. This also
    // covers the instant change below.
    _transition.Kill();
    if (state->transitionTime <= 0) {
        OnTransition(1);
        return;
    }
    _transition = engine::Tween::Float(
                      0, 1, state->transitionTime, [this](float a) { OnTransition(a); }, this)
                      .SetEase(engine::Ease::Linear);
}

void CameraStateSwitcher::OnTransition(float a) {
    CameraState* state = State.Get();
    if (!state) return;
    // Smoothstep on the linear tween value: a = 0.25 gives 0.0625 * 2.5 = 0.156, so a speed going
    // from 0.1 to 0.5 stands at about 0.16. The field of view below uses the default ease on the
    // raw a instead.
    const float s = glm::clamp(a * a * (3 - 2 * a), 0.0f, 1.0f);
    SmoothSpeed = _fromSpeed + (state->smoothSpeed - _fromSpeed) * s;
    SmoothedOffset = _fromOffset + (state->offset - _fromOffset) * s;
    if (CameraManager* m = CameraManager::Instance())
        if (CameraHolder* h = m->Holder())
            if (engine::Camera* cam = h->Main())
                cam->SetFieldOfView(_fromFov +
                                    (state->fov - _fromFov) * engine::EvaluateEase(engine::kDefaultEase, a));
}

// Mover --------------------------------------------------------------------------------------------
void CameraMover::MoveTowards(Vector3 target, float speed, float time, std::function<void()> onComplete) {
    // Speed is the share of the remaining way covered by one move: at 0.2, a goal 10 units off
    // becomes one 2 units off. The clamp prevents overshooting.
    const float k = glm::clamp(speed, 0.0f, 1.0f);
    const Vector3 p = GetTransform()->Position();
    const Vector3 goal = p + (_availableDirections * target - p) * k;
    // The running move is restarted toward the new goal, not replaced by a new one.
    _move.Restart(p, goal, time);
    // Replaces a callback still waiting from the previous move, which is then not called.
    _onComplete = std::move(onComplete);
}

void CameraMover::EachPhysicsStep() {
    if (!_move.active) return;
    const bool done = _move.Advance(engine::Time::FixedDeltaTime());
    GetTransform()->SetPosition(_move.from + (_move.to - _move.from) * _move.Progress());
    if (done && _onComplete) {
        // Taken out and cleared before the call, so the callback can start another move with its
        // own callback without losing it.
        std::function<void()> f = std::move(_onComplete);
        _onComplete = nullptr;
        f();
    }
}

// Rotator ------------------------------------------------------------------------------------------
void CameraRotator::RotateTowards(Vector3 targetPoint) {
    engine::Transform* t = GetTransform();
    const Vector3 to = targetPoint - t->Position();
    // A point straight above or below gives no horizontal direction to turn to, so the current
    // heading stays.
    if (to.x * to.x + to.z * to.z < 1e-10f) return;
    // The height difference is dropped: only yaw changes, while pitch and roll keep their present
    // values.
    const float yaw = engine::Quat::ToEuler(engine::Quat::LookRotation({to.x, 0, to.z})).y;
    const Vector3 e = t->EulerAngles();
    if (std::fabs(DeltaYaw(e.y, yaw)) < 1e-3f) return;
    _turn.ease = _ease;
    _turn.Restart(t->Rotation(), engine::Quat::Euler(e.x, yaw, e.z), engine::Time::DeltaTime() * _speed);
}

void CameraRotator::EachFrame() {
    if (!_turn.active) return;
    _turn.Advance(engine::Time::DeltaTime());
    GetTransform()->SetRotation(glm::normalize(glm::slerp(_turn.from, _turn.to, _turn.Progress())));
}

// Animator -----------------------------------------------------------------------------------------
void CameraAnimator::Play(std::string_view name, std::function<void()> endAction, bool needDisable) {
    // Frozen so that the active state does not pull against the animation. EndAnimation has to
    // follow, since it is what unfreezes the switcher.
    if (CameraManager* m = CameraManager::Instance())
        if (CameraStateSwitcher* s = m->StateSwitcher()) s->Freeze();
    _endAction = std::move(endAction);
    _disableOnCompletion = needDisable;
    if (engine::Animator* a = _animator.Get()) {
        a->SetEnabled(true);
        a->Play(name, 0, 0.0f);
    }
}

void CameraAnimator::EndAnimation() {
    if (_endAction) {
        // Cleared before the call so that it runs once; the switcher is still frozen while it
        // runs.
        std::function<void()> f = std::move(_endAction);
        _endAction = nullptr;
        f();
    }
    if (_disableOnCompletion)
        if (engine::Animator* a = _animator.Get()) a->SetEnabled(false);
    if (CameraManager* m = CameraManager::Instance())
        if (CameraStateSwitcher* s = m->StateSwitcher()) s->Unfreeze();
}

// Manager ------------------------------------------------------------------------------------------
void CameraManager::WhenCreated() {
    _instance = this;
}

void CameraManager::WhenDestroyed() {
    // Clears the instance only if it is this one, so a manager created later stays registered when
    // an older one goes.
    if (_instance.Get() == this) _instance.Reset();
}

void CameraManager::EachLateFrame() {
    // This and EachPhysicsStep exclude each other by mode, so a state is updated from one loop
    // only, with that loop's own delta.
    if (Paused() || _mode == CameraMode::Rigidbody) return;
    if (CameraStateSwitcher* s = _stateSwitcher.Get()) s->UpdateState(engine::Time::DeltaTime());
}

void CameraManager::EachPhysicsStep() {
    if (Paused() || _mode != CameraMode::Rigidbody) return;
    if (CameraStateSwitcher* s = _stateSwitcher.Get()) s->UpdateState(engine::Time::FixedDeltaTime());
}

void CameraManager::SetTarget(engine::Transform* target) {
    // In Rigidbody mode a transform is followed through the body on its object when it has one;
    // otherwise the transform itself is used.
    engine::Rigidbody* body = target ? target->GetSceneObject()->GetComponent<engine::Rigidbody>() : nullptr;
    if (_mode == CameraMode::Rigidbody && body)
        SetTargetRigidbody(body);
    else
        SetTargetTransform(target);
}

void CameraManager::SetTarget(engine::Rigidbody* target) {
    if (_mode == CameraMode::Rigidbody)
        SetTargetRigidbody(target);
    else
        SetTargetTransform(target ? target->GetTransform() : nullptr);
}

void CameraManager::SetTargetTransform(engine::Transform* target) {
    // Setting one kind of target clears the other, so GetTargetPosition has a single source.
    _targetTransform = target;
    _targetRigidbody.Reset();
}

void CameraManager::SetTargetRigidbody(engine::Rigidbody* target) {
    _targetRigidbody = target;
    _targetTransform.Reset();
}

Vector3 CameraManager::GetTargetPosition() const {
    if (engine::Transform* t = _targetTransform.Get()) return t->Position();
    if (engine::Rigidbody* b = _targetRigidbody.Get()) return b->Position();
    // With no target the result is the world origin, so the look branch of FollowCameraState
    // checks both references before using it.
    return Vector3(0);
}

// Debug keys ---------------------------------------------------------------------------------------
void CameraManagerDebug::EachFrame() {
    CameraManager* m = CameraManager::Instance();
    CameraStateSwitcher* s = m ? m->StateSwitcher() : nullptr;
    if (!s) return;
    // When both keys go down in the same frame, the next state wins.
    if (engine::Input::GetKeyDown(_nextStateKey))
        s->SetNextState();
    else if (engine::Input::GetKeyDown(_previousStateKey))
        s->SetPreviousState();
}

}  // namespace game
