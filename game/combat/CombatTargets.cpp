/*
 * Finds targets without depending on gameplay code: the player comes through two installed
 * function pointers, either of which may be unset, and enemies come from the Damageable team
 * lists.
 */
#include "game/combat/CombatTargets.h"

#include "engine/core/SceneObject.h"

namespace game {

engine::Transform* CombatTargets::PlayerTransform() {
    return _player.transform ? _player.transform() : nullptr;
}

Damageable* CombatTargets::PlayerDamageable() {
    return _player.damageable ? _player.damageable() : nullptr;
}

Damageable* CombatTargets::NearestEnemyOf(Damageable::Team team, engine::Vector3 from) {
    const std::vector<Damageable*>* list = Damageable::GetAllEnemysOfTeam(team);
    if (!list) return nullptr;
    Damageable* best = nullptr;
    float bestDistance = 0;
    for (Damageable* d : *list) {
        const engine::Vector3 delta = d->GetTransform()->Position() - from;
        // Squared distance orders candidates the same way without a root: offsets of 3 and 2
        // compare as 9 and 4, so the second wins. On a tie the earlier entry stays.
        const float distance = glm::dot(delta, delta);
        if (!best || distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace game
