// CombatTargets: who an enemy walks to and strikes: the player, or the nearest living member of
// the teams it may attack.
#pragma once

#include "engine/core/Transform.h"
#include "game/combat/Damageable.h"

namespace game {

class CombatTargets {
  public:
    // The player's object and damageable, or null while there is no player.
    static engine::Transform* PlayerTransform();
    static Damageable* PlayerDamageable();
    // The member of GetAllEnemysOfTeam(team) nearest to `from`, or null.
    static Damageable* NearestEnemyOf(Damageable::Team team, engine::Vector3 from);
};

}  // namespace game
