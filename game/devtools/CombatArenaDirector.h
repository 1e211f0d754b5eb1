// CombatArenaDirector: runs the combat test arena without the level flow. It bakes the arena's
// navigation mesh, places the enemies, starts them against a stand-in target (a player-team
// damageable that is healed back up), throws a crate at the nearest walking enemy now and then,
// and puts a fresh enemy in the place of each one removed, so every life state keeps showing.
#pragma once

#include <vector>

#include "engine/core/SceneObject.h"
#include "game/combat/CloseCombatEnemy.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"

namespace game {

struct ArenaSpawn : public engine::Reflectable {
    SS_CLASS(ArenaSpawn, engine::Reflectable)
    SS_FIELDS(prefab, position, yaw)
    engine::Ref<engine::SceneObject> prefab;
    engine::Vector3 position{0};
    float yaw = 180;
};

class CombatArenaDirector : public engine::Behaviour {
  public:
    SS_CLASS(CombatArenaDirector, engine::Behaviour)
    SS_FIELDS(_spawns, _target, _projectile, _startDelay, _throwInterval, _throwSpeed, _respawnDelay)

    const std::vector<engine::Ref<Enemy>>& Enemies() const { return _live; }
    int Spawned() const { return _spawned; }
    int Removed() const { return _removed; }

    void AtFirstFrame() override;
    void WhenDestroyed() override;

  private:
    Enemy* Spawn(size_t index);
    void OnEnemyDestroyed(Enemy* enemy);
    engine::Routine StartLater(engine::Ref<Enemy> enemy, float delay);
    engine::Routine Respawn(size_t index, float delay);
    engine::Routine ThrowLoop();
    void ThrowAtNearest();

    std::vector<ArenaSpawn> _spawns;
    engine::Ref<Damageable> _target;
    engine::Ref<engine::SceneObject> _projectile;
    NonNegative<float> _startDelay{1.0f};
    NonNegative<float> _throwInterval{3.0f};
    NonNegative<float> _throwSpeed{14.0f};
    NonNegative<float> _respawnDelay{1.0f};

    std::vector<engine::Ref<Enemy>> _live;
    std::vector<size_t> _spawnOf;
    int _spawned = 0;
    int _removed = 0;
};

}  // namespace game
