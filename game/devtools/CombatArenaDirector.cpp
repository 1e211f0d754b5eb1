/*
 * Runs a fight that needs no player. Each spawn point gets an enemy that hunts the nearest
 * opposing damageable and starts its logic after a delay. When an enemy reports its destruction,
 * its object is removed and a timed routine refills the same spawn point. Alongside this, an
 * endless routine throws a projectile from the target at the closest attacking enemy and then
 * heals the target.
 */
#include "game/devtools/CombatArenaDirector.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Rigidbody.h"

namespace game {

using engine::Vector3;

void CombatArenaDirector::AtFirstFrame() {
    if (!engine::NavMesh::BakeScene()) SS_LOG_WARN("CombatArena: no navigation mesh; the enemies will stand");
    for (size_t i = 0; i < _spawns.size(); ++i) Spawn(i);
    StartRoutine(ThrowLoop());
}

Enemy* CombatArenaDirector::Spawn(size_t index) {
    const ArenaSpawn& s = _spawns[index];
    engine::SceneObject* prefab = s.prefab.Get();
    if (!prefab) return nullptr;
    engine::SceneObject* copy =
        engine::Instantiate(prefab, s.position, engine::Quat::Euler({0, s.yaw, 0}), GetTransform());
    Enemy* enemy = copy ? copy->GetComponent<Enemy>() : nullptr;
    if (!enemy) return nullptr;
    // The arena has no player: walk to and strike the nearest player-team damageable.
    if (AIFollowPlayer* walker = enemy->Walker())
        walker->SetTargetType(AIFollowPlayer::TargetType::NearestEnemy);
    if (auto* melee = copy->GetComponent<CloseCombatEnemy>())
        melee->SetTargetType(CloseCombatEnemy::TargetType::NearestEnemy);
    enemy->Init();
    enemy->DestroyEnemy.Add(this, &CombatArenaDirector::OnEnemyDestroyed);
    // _live and _spawnOf run in parallel: entry i of one belongs to entry i of the other, so both
    // must grow and shrink together.
    _live.emplace_back(enemy);
    _spawnOf.push_back(index);
    ++_spawned;
    StartRoutine(StartLater(engine::Ref<Enemy>(enemy), _startDelay));
    return enemy;
}

// The reference is held by value across the wait and checked again afterwards, because the enemy
// may be gone by the time the delay ends.
engine::Routine CombatArenaDirector::StartLater(engine::Ref<Enemy> enemy, float delay) {
    co_await engine::WaitSeconds(delay);
    if (Enemy* e = enemy.Get()) e->TurnOnLogic();
}

void CombatArenaDirector::OnEnemyDestroyed(Enemy* enemy) {
    for (size_t i = 0; i < _live.size(); ++i) {
        if (_live[i].Get() != enemy) continue;
        // Read the spawn index before the erases, which shift later entries into slot i.
        const size_t spawn = _spawnOf[i];
        _live.erase(_live.begin() + static_cast<std::ptrdiff_t>(i));
        _spawnOf.erase(_spawnOf.begin() + static_cast<std::ptrdiff_t>(i));
        enemy->DestroyEnemy.Remove(this, &CombatArenaDirector::OnEnemyDestroyed);
        engine::Object::Destroy(enemy->GetSceneObject());
        ++_removed;
        StartRoutine(Respawn(spawn, _respawnDelay));
        return;
    }
}

engine::Routine CombatArenaDirector::Respawn(size_t index, float delay) {
    co_await engine::WaitSeconds(delay);
    Spawn(index);
}

// The wait comes first, so the first throw happens one interval after the start. The heal follows
// each wait even when nothing was thrown.
engine::Routine CombatArenaDirector::ThrowLoop() {
    while (true) {
        co_await engine::WaitSeconds(_throwInterval);
        ThrowAtNearest();
        // The stand-in only has to survive the show.
        if (Damageable* target = _target.Get()) target->Heal(target->MAXHp(), target->CurrentTeam());
    }
}

void CombatArenaDirector::ThrowAtNearest() {
    Damageable* target = _target.Get();
    engine::SceneObject* projectile = _projectile.Get();
    if (!target || !projectile) return;
    const Vector3 from = target->GetTransform()->Position() + Vector3(0, 1.6f, 0.6f);
    Enemy* best = nullptr;
    float bestDistance = 0;
    for (const auto& r : _live) {
        Enemy* e = r.Get();
        // Enemies still waiting for their start or walking up are passed over until they are in
        // attack mode.
        if (!e || !e->IsAlive() || !e->InAttackMode()) continue;
        const float d = glm::length(e->GetTransform()->Position() - from);
        if (!best || d < bestDistance) {
            best = e;
            bestDistance = d;
        }
    }
    if (!best) return;
    const Vector3 aim = best->GetTransform()->Position() + Vector3(0, 1.2f, 0);
    const Vector3 dir = glm::normalize(aim - from);
    engine::SceneObject* crate = engine::Instantiate(projectile, from, engine::Quaternion(1, 0, 0, 0));
    crate->SetActive(true);
    // Scaling the impulse by mass gives the same launch speed for any projectile: with mass 5 and
    // throw speed 10, the impulse of 50 along the aim adds 10 units per second, plus 2 upward.
    if (auto* rb = crate->GetComponent<engine::Rigidbody>())
        rb->AddForce(dir * static_cast<float>(_throwSpeed) * rb->Mass() + Vector3(0, 2.0f * rb->Mass(), 0),
                     engine::ForceMode::Impulse);
}

void CombatArenaDirector::WhenDestroyed() {
    for (const auto& r : _live)
        if (Enemy* e = r.Get()) e->DestroyEnemy.Remove(this, &CombatArenaDirector::OnEnemyDestroyed);
}

}  // namespace game
