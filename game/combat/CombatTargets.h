// CombatTargets: who an enemy walks to and strikes: the player, or the nearest living member of
// the teams it may attack. The player is made by the gameplay above combat, which installs how to
// find it (SetPlayerSource, from RegisterGameplayTypes): combat never includes the layers above it.
#pragma once

#include "engine/core/Transform.h"
#include "game/combat/Damageable.h"

namespace game {

// How combat reaches the player the gameplay made.
struct PlayerSource {
    engine::Transform* (*transform)() = nullptr;
    Damageable* (*damageable)() = nullptr;
};

class CombatTargets {
  public:
    // The player's object and damageable, or null while there is no player (or no source).
    static engine::Transform* PlayerTransform();
    static Damageable* PlayerDamageable();
    static void SetPlayerSource(PlayerSource source) { _player = source; }
    static PlayerSource CurrentPlayerSource() { return _player; }
    // The member of GetAllEnemysOfTeam(team) nearest to `from`, or null.
    static Damageable* NearestEnemyOf(Damageable::Team team, engine::Vector3 from);

  private:
    static inline PlayerSource _player;
};

}  // namespace game
