#include "game/toolkit/actions/HitPauseAction.h"

#include "engine/core/Time.h"

namespace game {

void HitPauseAction::Fire() {
    engine::Time::SetTimeScale(0.0f);
    _counter = _framesToPause;
}

void HitPauseAction::EachFrame() {
    if (_counter <= 0) return;
    --_counter;
    if (_counter == 0) engine::Time::SetTimeScale(1.0f);
}

}  // namespace game
