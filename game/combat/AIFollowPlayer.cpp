#include "game/combat/AIFollowPlayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/combat/CombatTargets.h"

namespace game {

using engine::Vector3;

namespace {
// How far a start may be from the mesh and still count as on it, and how far a goal is snapped.
constexpr float kStartSnap = 1.0f;
constexpr float kGoalSnap = 3.0f;
}  // namespace

void AIFollowPlayer::WhenCreated() {
    _path.ClearCorners();
    _path.corners.reserve(16);
    if (engine::NavAgent* agent = _agent.Get()) agent->SetEnabled(false);
}

void AIFollowPlayer::WhenEnabled() {
    StartFollowing();
}

void AIFollowPlayer::WhenDisabled() {
    StopFollowing();
}

void AIFollowPlayer::StartFollowing() {
    if (engine::NavAgent* agent = _agent.Get()) agent->SetEnabled(true);
    Calculate();
    StopRoutine(_recalculateRoutine);
    _recalculateRoutine = StartRoutine(RecalculateRoutine(FirstReplanDelay()));
}

// Walkers started in the same frame would all re-plan in one physics step forever after; the first
// wait of each is shortened by a different share (a golden-ratio sequence), so their plans spread
// over half an interval. Later waits are the full interval.
float AIFollowPlayer::FirstReplanDelay() {
    static uint32_t started = 0;
    const float phase = std::fmod(static_cast<float>(started++) * 0.618034f, 1.0f);
    return _recalulatePathTime * (0.5f + 0.5f * phase);
}

void AIFollowPlayer::StopFollowing() {
    StopRoutine(_recalculateRoutine);
    _recalculateRoutine = {};
}

engine::Routine AIFollowPlayer::RecalculateRoutine(float firstDelay) {
    co_await engine::WaitSeconds(firstDelay);
    Calculate();
    while (true) {
        co_await engine::WaitSeconds(_recalulatePathTime);
        Calculate();
    }
}

Vector3 AIFollowPlayer::WalkerPosition() const {
    if (engine::Rigidbody* body = _body.Get()) return body->Position();
    return GetTransform()->Position();
}

bool AIFollowPlayer::FindTarget(Vector3& position) const {
    if (_target == TargetType::Player) {
        engine::Transform* player = CombatTargets::PlayerTransform();
        if (!player) return false;
        position = player->Position();
        return true;
    }
    Damageable* nearest = CombatTargets::NearestEnemyOf(_team, GetTransform()->Position());
    if (!nearest) return false;
    position = nearest->GetTransform()->Position();
    return true;
}

void AIFollowPlayer::Calculate() {
    Vector3 target;
    if (!FindTarget(target)) return;
    const Vector3 from = WalkerPosition();
    if (glm::length(target - from) > _searchDistance) return;
    engine::NavMeshData* mesh = engine::NavMesh::Active();
    Vector3 start, goal;
    if (!mesh || !mesh->SamplePosition(from, start, kStartSnap)) {
        // Said once per walker: a misplaced enemy stands instead of flooding the log every re-plan.
        if (!_offMeshReported)
            SS_LOG_WARN("{}: start ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh; it stands",
                        GetSceneObject()->Name(), from.x, from.y, from.z);
        _offMeshReported = true;
        return;
    }
    // A target standing beside the mesh (the player on a platform) is walked to its nearest point.
    if (!mesh->SamplePosition(target, goal, kGoalSnap)) return;
    ++PlanCount;
    mesh->CalculatePath(from, goal, _path);
    _indexInPath = 0;
}

void AIFollowPlayer::Turn(Vector3 position) {
    LookingAt* looker = _lookingAt.Get();
    if (_lookingAtPath) {
        if (!looker) return;
        if (glm::length(_moveDirection - looker->TargetDirection()) < _lookingTolerance) return;
        if (_indexInPath < static_cast<int>(_path.corners.size()))
            looker->SetTargetDirection(_path.corners[static_cast<size_t>(_indexInPath)] - position);
        return;
    }
    Vector3 target;
    if (!looker || !FindTarget(target)) return;
    const Vector3 delta = target - position;
    const float length = glm::length(delta);
    if (length > 1e-6f) looker->SetTargetDirection(delta / length);
}

Vector3 AIFollowPlayer::Separation(Vector3 position) const {
    const float space = _personalSpace;
    if (space <= 0.0f) return Vector3(0);
    Vector3 push(0);
    for (const Damageable* mate : Damageable::GetAll(_team)) {
        if (mate->GetSceneObject() == GetSceneObject()) continue;
        Vector3 away = position - mate->GetTransform()->Position();
        away.y = 0;
        float length = glm::length(away);
        if (length >= space) continue;
        if (length < 1e-4f) {
            // Exactly on top of each other: the one made later steps aside.
            away = Vector3(
                mate->GetSceneObject()->SerialNumber() < GetSceneObject()->SerialNumber() ? 1.0f : -1.0f, 0,
                0);
            length = 1.0f;
        }
        push += away / length * ((space - length) / space);
    }
    // Three times the walking speed at full overlap: a walker pressing on stands off at two thirds
    // of the space, about the width of two bodies.
    push *= 3.0f;
    // Held back by someone in the way, the held part turns sideways, to the side already nearer.
    const Vector3 ahead(_moveDirection.x, 0, _moveDirection.z);
    const float against = -glm::dot(push, ahead);
    if (against > 0.0f && glm::length(ahead) > 1e-4f) {
        const Vector3 side = glm::normalize(Vector3(-ahead.z, 0, ahead.x));
        push += side * (glm::dot(push, side) >= 0.0f ? against : -against);
    }
    const float length = glm::length(push);
    return length > 3.0f ? push * (3.0f / length) : push;
}

Vector3 AIFollowPlayer::KeptOffTarget(Vector3 next) const {
    // Only the player has a save zone whose edge is the place to stand; a walker sent at another
    // fighter walks up to it and strikes.
    Vector3 target;
    if (_keepOffTarget <= 0.0f || _target != TargetType::Player || !FindTarget(target)) return next;
    Vector3 off = next - target;
    off.y = 0;
    const float length = glm::length(off);
    if (length >= _keepOffTarget || length < 1e-4f) return next;
    const Vector3 kept = target + off * (_keepOffTarget / length);
    return {kept.x, next.y, kept.z};
}

void AIFollowPlayer::EachPhysicsStep() {
    const Vector3 position = WalkerPosition();
    Turn(position);
    if (!_recalculateRoutine.IsRunning() || _indexInPath >= static_cast<int>(_path.corners.size())) return;
    engine::Rigidbody* body = _body.Get();
    if (!body) return;
    Vector3 corner = _path.corners[static_cast<size_t>(_indexInPath)];
    if (_lockYAxis) corner.y = position.y;
    Vector3 delta = corner - position;
    const float length = glm::length(delta);
    _moveDirection = length > 1e-6f ? delta / length : Vector3(0);
    const float step = static_cast<float>(_movementSpeed) * engine::Time::FixedDeltaTime();
    Vector3 next = body->Position() + (_moveDirection + Separation(position)) * step;
    next = KeptOffTarget(next);
    body->SetPosition(next);
    if (glm::length(corner - WalkerPosition()) < _nextPathToleraste) ++_indexInPath;
    Moved.Invoke(_movementSpeed);
}

}  // namespace game
