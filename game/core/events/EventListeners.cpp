#include "game/core/events/EventListeners.h"

namespace game {

void MainEventListener::WhenEnabled() {
    _disposal.Add(EventManager::Add(_event, this, &MainEventListener::OnRaised));
}

void CompositeCustomVoidListener::WhenEnabled() {
    for (size_t i = 0; i < _events.size(); ++i) {
        // One handler per record, in array order; it finds its record by position.
        auto handler = EventManager::VoidHandler::FromCallable(
            [this, i] {
                if (i < _events.size()) _events[i].callback.Invoke();
            },
            this);
        _dispose.Add(EventManager::Add(_events[i].eventName, handler));
    }
}

DisposeContainer CustomVoidListener::Subscribe() {
    return EventManager::Add(_eventName, this, &CustomVoidListener::OnRaisedVoid);
}

}  // namespace game
