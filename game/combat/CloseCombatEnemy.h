// CloseCombatEnemy: strikes the target at a fixed rhythm while it is in range and the enemy's own
// damageable is alive (the team rule is not applied: the strike is aimed).
#pragma once

#include "engine/core/Component.h"
#include "game/combat/Damageable.h"
#include "game/combat/NonNegative.h"

namespace game {

class Enemy;

class CloseCombatEnemy : public engine::Behaviour {
  public:
    enum class TargetType { Player = 0, NearestEnemy = 1 };

    SS_CLASS(CloseCombatEnemy, engine::Behaviour)
    SS_FIELDS(_target, _damage, _delayBetweenAttack, _rangeToAttack, _damagable)
    SS_METHODS(StartAttack)

    // Starts another attack routine.
    void StartAttack();
    // Strikes now if the target is in range (one step of the routine; tests and tools).
    bool TryStrike();
    Damageable* FindTarget() const;
    void SetTargetType(TargetType t) { _target = t; }

    float RangeToAttack() const { return _rangeToAttack; }
    float DelayBetweenAttack() const { return _delayBetweenAttack; }
    int DamageValue() const { return _damage; }
    engine::Event<Damageable*> Struck;  // after a strike was dealt

    void WhenCreated() override;
    void WhenEnabled() override;

  private:
    engine::Routine AttackRoutine();

    TargetType _target = TargetType::Player;
    NonNegative<int> _damage{1};
    NonNegative<float> _delayBetweenAttack{0.5f};
    NonNegative<float> _rangeToAttack{1.5f};
    engine::Ref<Damageable> _damagable;
    engine::Ref<Enemy> _enemy;
};

}  // namespace game

SS_ENUM_NAMES(game::CloseCombatEnemy::TargetType, Player, NearestEnemy)
