#include "game/toolkit/actions/CooldownAction.h"

#include "engine/core/Time.h"

namespace game {

void CooldownAction::Fire() {
    // A cooldown entered while no routine could run ends by the clock.
    if (IsInCooldown && !_pending.IsRunning() && engine::Time::TimeSinceStart() >= _cooldownEnd)
        IsInCooldown = false;
    if (IsInCooldown) return;
    IsInCooldown = true;  // first, so that a re-entrant Fire from the action does nothing
    _cooldownEnd = engine::Time::TimeSinceStart() + Delay;
    FireIfSet(_action);
    ArmClear();
}

void CooldownAction::ArmClear() {
    StopRoutine(_pending);
    _pending = {};
    if (!IsInCooldown || !IsActiveAndEnabled()) return;
    const double left = _cooldownEnd - engine::Time::TimeSinceStart();
    if (left <= 0) {
        IsInCooldown = false;
        return;
    }
    _pending = StartRoutine(EndCooldown(static_cast<float>(left)));
}

engine::Routine CooldownAction::EndCooldown(float delay) {
    co_await engine::WaitSeconds(delay);
    IsInCooldown = false;
}

void CooldownAction::ClearCooldown() {
    StopRoutine(_pending);
    _pending = {};
    IsInCooldown = false;
}

// Fired while switched off, the cooldown waits for the rest of its time once switched on.
void CooldownAction::WhenEnabled() {
    ArmClear();
}

// A disabled action loses its running routine; the cooldown must not stay stuck.
void CooldownAction::WhenDisabled() {
    if (_pending.IsRunning()) StopRoutine(_pending);
    _pending = {};
    IsInCooldown = false;
}

}  // namespace game
