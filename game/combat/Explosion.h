// Explosion: area damage below it. A sphere swept straight down collects up to 32 hits; every
// damageable hit is damaged once per collider, whatever its team (the blast is not aimed).
#pragma once

#include <array>

#include "engine/physics/Physics.h"
#include "game/combat/Damageable.h"

namespace game {

class Explosion : public engine::Behaviour {
  public:
    SS_CLASS(Explosion, engine::Behaviour)
    SS_FIELDS(_radius, _damage, AttackTeam)
    SS_METHODS(Boom)

    static constexpr int kMaxHits = 32;

    void Boom();

    Damageable::Team AttackTeam = Damageable::Team::Enemy;
    void SetRadius(float r) { _radius = r; }
    void SetDamage(int d) { _damage = d; }

    void WhenCreated() override;

  private:
    NonNegative<float> _radius{1.0f};
    int _damage = 5;
    // Shared by every explosion; made by the first one created.
    static inline std::array<engine::RaycastHit, kMaxHits>* _hitsCache = nullptr;
};

}  // namespace game
