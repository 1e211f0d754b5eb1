/*
 * Turns two happenings into the same StartShake camera event: damage to the player this object
 * sits under, and a hard floor contact close to the player. PlayerHitShake listens to the player's
 * Damageable from its first frame until it is destroyed. LandingShake filters each new contact by
 * layer, speed, time and distance before raising the event.
 */
#include "game/gameplay/camera/CameraShakeTriggers.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/combat/Damageable.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/player/Player.h"

namespace game {

// Player hit -----------------------------------------------------------------------------------------
void PlayerHitShake::AtFirstFrame() {
    Player* p = GetSceneObject()->GetComponentInParent<Player>();
    Damageable* d = p ? p->GetDamageable() : nullptr;
    if (!d) return;
    _damageable = d;
    d->TakeDamage.Add(this, &PlayerHitShake::OnTakeDamage);
}

void PlayerHitShake::WhenDestroyed() {
    if (Damageable* d = _damageable.Get()) d->TakeDamage.Remove(this, &PlayerHitShake::OnTakeDamage);
}

void PlayerHitShake::OnTakeDamage(int count) {
    if (count > 0) EventManager::Invoke(CameraEM::StartShake);
}

// Landing --------------------------------------------------------------------------------------------
bool LandingShake::Shakes(engine::Vector3 at, float speed) const {
    if (speed < _minSpeed) return false;
    // _lastShake starts far in the past, so the first landing passes; after a shake at 10.0, one
    // at 10.4 is refused.
    if (engine::Time::TimeSinceStart() - _lastShake < 0.5) return false;  // one shake per landing
    Player* p = Player::Instance();
    if (!p) return false;
    engine::Vector3 d = at - p->GetTransform()->Position();
    d.y = 0;
    // Squares are compared to spare a root: 3 m and 4 m away along the ground gives 25, within the
    // default 36.
    return glm::dot(d, d) <= _radius * _radius;
}

void LandingShake::ContactBegins(const engine::Collision& collision) {
    engine::Collider* other = collision.collider;
    // The default mask 4104 is 4096 + 8, so layers 12 and 3 pass.
    if (!other || !(_layers & (1 << other->GetSceneObject()->Layer()))) return;
    // Only the part of the speed into the floor counts (a roll or a slide shakes nothing).
    const float speed = std::fabs(collision.relativeVelocity.y);
    if (!Shakes(GetTransform()->Position(), speed)) return;
    _lastShake = engine::Time::TimeSinceStart();
    EventManager::Invoke(CameraEM::StartShake);
}

}  // namespace game
