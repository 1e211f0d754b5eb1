#include "game/toolkit/actions/CooldownAction.h"

namespace game {

void CooldownAction::Fire() {
    if (IsInCooldown) return;
    FireIfSet(_action);
    IsInCooldown = true;
    _pending = StartRoutine(EndCooldown(Delay));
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

// A disabled action loses its running routine; the cooldown must not stay stuck.
void CooldownAction::WhenDisabled() {
    IsInCooldown = false;
}

}  // namespace game
