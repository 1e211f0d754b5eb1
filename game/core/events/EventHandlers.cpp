#include "game/core/events/EventHandlers.h"

namespace game {

std::unordered_map<const void*, std::unique_ptr<EventBase>>& GenericEventHandler::events() {
    // Never destroyed: handles may still be disposed while the process shuts down.
    static auto* map = new std::unordered_map<const void*, std::unique_ptr<EventBase>>();
    return *map;
}

}  // namespace game
