#include "game/toolkit/actions/HitPauseAction.h"

#include "engine/core/Time.h"

namespace game {

void HitPauseAction::Fire() {
    // The pause is counted down each frame; switched off, or with no frames to count, nothing
    // would ever end it.
    if (!IsActiveAndEnabled() || _framesToPause <= 0) return;
    engine::Time::SetTimeScale(0.0f);
    _counter = _framesToPause;
}

void HitPauseAction::EachFrame() {
    if (_counter <= 0) return;
    --_counter;
    if (_counter == 0) engine::Time::SetTimeScale(1.0f);
}

// Disabled or destroyed mid-pause (destruction disables first), time comes back at once.
void HitPauseAction::WhenDisabled() {
    if (_counter <= 0) return;
    _counter = 0;
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace game
