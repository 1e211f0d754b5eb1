/*
 * Runs an endless wait-and-strike routine from the moment the component is enabled. Each round
 * looks the target up afresh, so a changed target type or a nearer enemy counts from the next
 * strike.
 */
#include "game/combat/CloseCombatEnemy.h"

#include "engine/core/SceneObject.h"
#include "game/combat/CombatTargets.h"
#include "game/combat/Enemy.h"

namespace game {

void CloseCombatEnemy::WhenCreated() {
    _enemy = GetComponent<Enemy>();
}

void CloseCombatEnemy::WhenEnabled() {
    StartAttack();
}

void CloseCombatEnemy::StartAttack() {
    StartRoutine(AttackRoutine());
}

engine::Routine CloseCombatEnemy::AttackRoutine() {
    while (true) {
        // The wait comes first, so with the default delay the first strike falls half a second
        // after the start.
        co_await engine::WaitSeconds(_delayBetweenAttack);
        TryStrike();
    }
}

Damageable* CloseCombatEnemy::FindTarget() const {
    if (_target == TargetType::Player) return CombatTargets::PlayerDamageable();
    Damageable* own = _damagable.Get();
    if (!own) return nullptr;
    return CombatTargets::NearestEnemyOf(own->CurrentTeam(), GetTransform()->Position());
}

bool CloseCombatEnemy::TryStrike() {
    Damageable* own = _damagable.Get();
    Damageable* target = FindTarget();
    if (!target || !own || !own->IsAlive()) return false;
    // The range itself is excluded: at the default 1.5, a target exactly 1.5 away is not struck.
    if (glm::length(target->GetTransform()->Position() - GetTransform()->Position()) >= _rangeToAttack)
        return false;
    target->DealDamage(_damage, own->CurrentTeam(), {});
    Struck.Invoke(target);
    return true;
}

}  // namespace game
