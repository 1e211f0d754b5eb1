/*
 * Links the player's health to the flow of the game through events. Player turns its damageable's
 * death into Fail, while PlayerLogic answers PreparePlayer by restoring health and then raising
 * GeneratePlayer, whose handler announces the registered player.
 */
#include "game/gameplay/player/Player.h"

#include "game/combat/Damageable.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/weapon/SuctionWeapon.h"

namespace game {

void Player::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_damageable>("Damageable");
    b.Field<&Self::_weapon>("Weapon");
}

Damageable* Player::GetDamageable() const {
    return _damageable.Get();
}
SuctionWeapon* Player::Weapon() const {
    return _weapon.Get();
}

void Player::Init() {
    _instance = this;
    Damageable* d = _damageable.Get();
    // Already listening to this damageable; adding the handler again would raise Fail twice for
    // one death.
    if (d == _subscribed.Get() && d) return;
    Unsubscribe();
    if (d) {
        d->OnDeath.Add(this, &Player::OnDied);
        _subscribed = d;
    }
}

void Player::ResetHealth() {
    Damageable* d = _damageable.Get();
    if (!d) return;
    d->ResetHP();
    // Raised by hand so that listeners learn the restored value.
    d->OnHPChange.Invoke(d->HP());
}

void Player::Unsubscribe() {
    // Uses the remembered damageable, since the field may have been pointed at another one since
    // Init.
    if (Damageable* d = _subscribed.Get()) d->OnDeath.Remove(this, &Player::OnDied);
    _subscribed.Reset();
}

void Player::OnDied() {
    EventManager::Invoke(MainEnumEvent::Fail);
}

void Player::WhenDestroyed() {
    if (_instance.Get() == this) _instance.Reset();
    Unsubscribe();
}

void PlayerLogic::WhenCreated() {
    _instance = this;
    disp.Add(EventManager::Add(MainEnumEvent::PreparePlayer, this, &PlayerLogic::Initialize));
    disp.Add(EventManager::Add(MainEnumEvent::GeneratePlayer, this, &PlayerLogic::GeneratePlayer));
    disp.Add(EventManager::Add(GameStatesEM::OnFail, this, &PlayerLogic::OnFail));
}

void PlayerLogic::WhenDestroyed() {
    if (_instance.Get() == this) _instance.Reset();
    disp.Dispose();
}

void PlayerLogic::Initialize(LevelDataBase* data) {
    (void)data;
    if (Player* p = Player::Instance()) p->ResetHealth();
    EventManager::Invoke(MainEnumEvent::GeneratePlayer);
}

void PlayerLogic::GeneratePlayer() {
    // Passes null if no Player has run Init yet.
    EventManager::Invoke<Player*>(GenerateEnumEM::SetPlayer, Player::Instance());
}

}  // namespace game
