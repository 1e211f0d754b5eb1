#include "game/toolkit/actions/CooldownAction.h"

namespace game {

void CooldownAction::Fire() {
    if (IsInCooldown) return;
    FireIfSet(_action);
    IsInCooldown = true;
    _pending = StartCoroutine(EndCooldown(Delay));
}

engine::Routine CooldownAction::EndCooldown(float delay) {
    co_await engine::WaitForSeconds(delay);
    IsInCooldown = false;
}

void CooldownAction::ClearCooldown() {
    StopCoroutine(_pending);
    _pending = {};
    IsInCooldown = false;
}

// A disabled action loses its running routine; the cooldown must not stay stuck.
void CooldownAction::OnDisable() {
    IsInCooldown = false;
}

}  // namespace game
