// DynamicEventManager: a second bus for loosely typed arguments. One value of any type travels
// as a std::any and reaches each handler as it is (no conversion, no type check); an object
// array travels as an ObjectArray. Keys are texts or enumeration values, as on EventManager.
#pragma once

#include <any>

#include "game/core/events/EventHandlers.h"

namespace game {

class DynamicEventManager {
  public:
    using ObjectHandler = engine::Delegate<void(const std::any&)>;
    using ArrayHandler = engine::Delegate<void(const ObjectArray&)>;

    static DisposeContainer Add(EventKey key, const ObjectHandler& handler) {
        return DynamicArgHandler::Add(key, handler);
    }
    static DisposeContainer Add(EventKey key, const ArrayHandler& handler) {
        return DynamicArgsHandler::Add(key, handler);
    }
    static void Remove(EventKey key, const ObjectHandler& handler) {
        DynamicArgHandler::Remove(key, handler);
    }
    static void Remove(EventKey key, const ArrayHandler& handler) {
        DynamicArgsHandler::Remove(key, handler);
    }
    static void Invoke(EventKey key, const std::any& value) { DynamicArgHandler::Invoke(key, value); }
    static void Invoke(EventKey key, const ObjectArray& args) { DynamicArgsHandler::Invoke(key, args); }
};

}  // namespace game
