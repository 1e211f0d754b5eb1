// AIFollowPlayer: walks an enemy's body towards its target along a path planned on the
// navigation mesh. The agent only plans; the body is placed directly each physics step, and the
// path is re-planned at the walker's own interval while the target is within search distance.
// Walkers of one team keep room between them (stepping round one that stands in the way), and a
// walker never comes nearer its target than a set distance: a crowd spreads round the player at
// the edge of its reach instead of merging into one body in front of the camera.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Damageable.h"
#include "game/combat/NonNegative.h"
#include "game/movement/PathFollowing.h"

namespace game {

class AIFollowPlayer : public engine::Behaviour {
  public:
    enum class TargetType { Player = 0, NearestEnemy = 1 };

    SS_CLASS(AIFollowPlayer, engine::Behaviour)
    SS_FIELDS(_agent, _body, _target, _team, _movementSpeed, _lockYAxis, _lookingAtPath, _lookingTolerance,
              _lookingAt, _searchDistance, _recalulatePathTime, _nextPathToleraste, _personalSpace,
              _keepOffTarget)

    void StartFollowing();
    void StopFollowing();
    void SetSpeed(float speed) { _movementSpeed = speed; }
    TargetType GetTargetType() const { return _target; }
    void SetTargetType(TargetType t) { _target = t; }
    float Speed() const { return _movementSpeed; }
    float SearchDistance() const { return _searchDistance; }
    float RecalculatePathTime() const { return _recalulatePathTime; }

    // Plans once now (kept public for tools and tests).
    void Calculate();
    const engine::NavMeshPath& Path() const { return _path; }
    int IndexInPath() const { return _indexInPath; }
    bool IsFollowing() const { return _recalculateRoutine.IsRunning(); }
    // The world position of the current target, if there is one.
    bool FindTarget(engine::Vector3& position) const;
    // Plans made by every walker since the start (benchmarks).
    static inline uint64_t PlanCount = 0;

    engine::Event<float> Moved;  // the set speed, after each step's move

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void EachPhysicsStep() override;

    // Editor wiring for code-built walkers and tests.
    void SetLookingAt(LookingAt* l) { _lookingAt = l; }
    void SetBody(engine::Rigidbody* body) { _body = body; }
    void SetAgent(engine::NavAgent* agent) { _agent = agent; }
    void SetSearchDistance(float d) { _searchDistance = d; }
    void SetRecalculatePathTime(float s) { _recalulatePathTime = s; }
    void SetTeam(Damageable::Team team) { _team = team; }
    void SetPersonalSpace(float metres) { _personalSpace = metres; }
    void SetKeepOffTarget(float metres) { _keepOffTarget = metres; }
    float PersonalSpace() const { return _personalSpace; }
    float KeepOffTarget() const { return _keepOffTarget; }

  private:
    engine::Routine RecalculateRoutine(float firstDelay);
    float FirstReplanDelay();
    engine::Vector3 WalkerPosition() const;
    void Turn(engine::Vector3 position);
    // The step away from team mates closer than the personal space, in units of the walking speed.
    engine::Vector3 Separation(engine::Vector3 position) const;
    engine::Vector3 KeptOffTarget(engine::Vector3 next) const;

    engine::Ref<engine::NavAgent> _agent;
    engine::Ref<engine::Rigidbody> _body;
    TargetType _target = TargetType::Player;
    Damageable::Team _team = Damageable::Team::Enemy;
    NonNegative<float> _movementSpeed{1.0f};
    bool _lockYAxis = true;
    bool _lookingAtPath = true;
    NonNegative<float> _lookingTolerance{0.05f};
    engine::Ref<LookingAt> _lookingAt;
    NonNegative<float> _searchDistance{4.0f};
    NonNegative<float> _recalulatePathTime{0.5f};
    NonNegative<float> _nextPathToleraste{0.1f};
    // Ground distance kept from team mates' centres, and the nearest this walker comes to the
    // player (a walker sent at another fighter goes all the way); 0 turns each off.
    NonNegative<float> _personalSpace{0.0f};
    NonNegative<float> _keepOffTarget{0.0f};

    engine::NavMeshPath _path;
    int _indexInPath = 0;
    engine::Vector3 _moveDirection{0};
    engine::RoutineHandle _recalculateRoutine;
    bool _offMeshReported = false;
};

}  // namespace game

SS_ENUM_NAMES(game::AIFollowPlayer::TargetType, Player, NearestEnemy)
