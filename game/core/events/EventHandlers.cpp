#include "game/core/events/EventHandlers.h"

namespace game {

internal::InternedKey internal::InternKeyText(std::string_view text) {
    // Never destroyed, like the registries: keys may still be built during static destruction.
    static auto* ids = new std::unordered_map<std::string, uint32_t, KeyHash, std::equal_to<>>();
    auto it = ids->find(text);
    if (it == ids->end()) it = ids->emplace(std::string(text), static_cast<uint32_t>(ids->size() + 1)).first;
    return {it->first, it->second};
}

std::unordered_map<const void*, std::unique_ptr<EventBase>>& GenericEventHandler::events() {
    // Never destroyed: handles may still be disposed while the process shuts down.
    static auto* map = new std::unordered_map<const void*, std::unique_ptr<EventBase>>();
    return *map;
}

}  // namespace game
