/*
 * Each Fire starts a waiting routine of its own, so firings overlap instead of replacing one
 * another, and _pending keeps their handles for counting.
 */
#include "game/toolkit/actions/DelayedAction.h"

#include <algorithm>

namespace game {

void DelayedAction::Fire() {
    // Ended handles are dropped only here, which is why PendingCount has to test each handle
    // again.
    std::erase_if(_pending, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
    engine::RoutineHandle h = StartRoutine(FireLater(_delay));
    if (h.IsRunning()) _pending.push_back(h);
}

int DelayedAction::PendingCount() const {
    return static_cast<int>(std::count_if(_pending.begin(), _pending.end(),
                                          [](const engine::RoutineHandle& h) { return h.IsRunning(); }));
}

// The delay is fixed when Fire runs, but _action is read after the wait, so a SetAction in between
// changes what fires.
engine::Routine DelayedAction::FireLater(float delay) {
    co_await engine::WaitSeconds(delay);
    FireIfSet(_action);
}

}  // namespace game
