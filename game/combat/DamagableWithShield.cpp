/*
 * The handle of the running routine is the whole shield state: DealDamage drops hits while it
 * runs, and the routine's end, ResetData and WhenDisabled all hide the visual and clear it. The
 * reset listens to level loading only while the component is enabled.
 */
#include "game/combat/DamagableWithShield.h"

#include "game/core/events/LevelEvents.h"

namespace game {

void DamagableWithShield::OnAwake() {
    ShowShield(false);
}

void DamagableWithShield::WhenEnabled() {
    Damageable::WhenEnabled();
    LevelEvents::Loaded.Add(this, &DamagableWithShield::ResetData);
}

void DamagableWithShield::WhenDisabled() {
    Damageable::WhenDisabled();
    LevelEvents::Loaded.Remove(this, &DamagableWithShield::ResetData);
    // Disabling stops the routine without running its end: the shield must not stay shown.
    ShowShield(false);
    _shieldTimer = {};
}

void DamagableWithShield::DealDamage(int value, Team team, DamageParameters damageParameters) {
    (void)value;
    // TryDealDamage still returns true for a hit dropped here, because it checks only the team
    // rule before calling this override.
    if (_shieldTimer.IsRunning()) return;
    Damageable::DealDamage(1, team, damageParameters);
    // A killing hit starts no shield, since the base call has already cleared the alive flag.
    if (IsAlive()) _shieldTimer = StartRoutine(ShieldRoutine());
}

engine::Routine DamagableWithShield::ShieldRoutine() {
    ShowShield(true);
    co_await engine::WaitSeconds(_duration);
    ShowShield(false);
    _shieldTimer = {};
}

void DamagableWithShield::ResetData() {
    ShowShield(false);
    if (_shieldTimer.IsRunning()) StopRoutine(_shieldTimer);
    _shieldTimer = {};
}

void DamagableWithShield::ShowShield(bool on) {
    if (engine::SceneObject* visual = _shieldVisual.Get()) visual->SetActive(on);
}

}  // namespace game
