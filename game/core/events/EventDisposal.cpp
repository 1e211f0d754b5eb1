#include "game/core/events/EventDisposal.h"

namespace game {

EventDisposal& EventDisposal::operator=(EventDisposal&& o) noexcept {
    if (this != &o) {
        Dispose();
        _disposeActions = std::move(o._disposeActions);
        o._disposeActions.clear();
    }
    return *this;
}

void EventDisposal::Dispose() {
    // Take each handle out before running it: a removal may add to or dispose this collection.
    while (!_disposeActions.empty()) {
        DisposeContainer first = std::move(_disposeActions.front());
        _disposeActions.pop_front();
        first.Invoke();
    }
}

}  // namespace game
