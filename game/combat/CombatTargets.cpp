#include "game/combat/CombatTargets.h"

#include "engine/core/SceneObject.h"

namespace game {

namespace {
constexpr const char* kPlayerTag = "Player";
}

engine::Transform* CombatTargets::PlayerTransform() {
    engine::SceneObject* player = engine::SceneObject::FindWithTag(kPlayerTag);
    return player ? player->GetTransform() : nullptr;
}

Damageable* CombatTargets::PlayerDamageable() {
    engine::SceneObject* player = engine::SceneObject::FindWithTag(kPlayerTag);
    return player ? player->GetComponentInChildren<Damageable>() : nullptr;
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
