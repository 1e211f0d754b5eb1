#include "game/combat/CombatTargets.h"

#include "engine/core/SceneObject.h"
#include "game/flow/Player.h"

namespace game {

engine::Transform* CombatTargets::PlayerTransform() {
    Player* player = Player::Instance();
    return player ? player->GetTransform() : nullptr;
}

Damageable* CombatTargets::PlayerDamageable() {
    Player* player = Player::Instance();
    return player ? player->GetDamageable() : nullptr;
}

Damageable* CombatTargets::NearestEnemyOf(Damageable::Team team, engine::Vector3 from) {
    const std::vector<Damageable*>* list = Damageable::GetAllEnemysOfTeam(team);
    if (!list) return nullptr;
    Damageable* best = nullptr;
    float bestDistance = 0;
    for (Damageable* d : *list) {
        const engine::Vector3 delta = d->GetTransform()->Position() - from;
        const float distance = glm::dot(delta, delta);
        if (!best || distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace game
