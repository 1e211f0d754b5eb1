// What shakes the game's camera: the player being struck, and a big prop landing near the player.
// Both raise the camera shake key; the shake on the player's camera plays its curve.
//
// Index
//   PlayerHitShake   on the player's camera: every hit point the player loses shakes it
//   LandingShake     on a big prop: a hard landing within _radius of the player shakes it
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Collision.h"

namespace game {

class Damageable;

class PlayerHitShake : public engine::Behaviour {
  public:
    SS_CLASS(PlayerHitShake, engine::Behaviour)
    SS_FIELDS()

  protected:
    void AtFirstFrame() override;
    void WhenDestroyed() override;

  private:
    void OnTakeDamage(int count);
    engine::Ref<Damageable> _damageable;
};

class LandingShake : public engine::Behaviour {
  public:
    SS_CLASS(LandingShake, engine::Behaviour)
    SS_FIELDS(_radius, _minSpeed, _layers)

    float _radius = 6;    // metres from the player
    float _minSpeed = 3;  // m/s into the floor
    int _layers = 4104;   // what counts as a floor (ground and obstacles)

    // Whether a landing at this speed and place shakes the camera now.
    bool Shakes(engine::Vector3 at, float speed) const;

  protected:
    void ContactBegins(const engine::Collision& collision) override;

  private:
    double _lastShake = -1e9;
};

}  // namespace game
