/*
 * Deals area damage with a single sphere cast whose hits land in one buffer shared by all
 * explosions, so each Boom overwrites the results of the previous one.
 */
#include "game/combat/Explosion.h"

#include "engine/core/SceneObject.h"

namespace game {

void Explosion::WhenCreated() {
    if (!_hitsCache) _hitsCache = new std::array<engine::RaycastHit, kMaxHits>();  // lives for the process
}

void Explosion::Boom() {
    // Repeats the check so that Boom does not depend on WhenCreated having run first.
    if (!_hitsCache) _hitsCache = new std::array<engine::RaycastHit, kMaxHits>();
    engine::Transform* own = GetTransform();
    const int count = engine::Physics::SphereCastAll(own->Position(), _radius, engine::Vector3(0, -1, 0),
                                                     _hitsCache->data(), kMaxHits);
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = (*_hitsCache)[static_cast<size_t>(i)];
        engine::Transform* t = hit.GetTransform();
        if (!t || t == own) continue;
        if (Damageable* d = t->GetSceneObject()->GetComponent<Damageable>())
            d->DealDamage(_damage, AttackTeam, {});
    }
}

}  // namespace game
