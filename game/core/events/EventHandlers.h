// The five process-wide registries of the event buses. A key in one never reaches handlers in
// another. Each registry creates its event object at its first subscription and keeps it until
// the process ends (they are never torn down, so handles disposed during static destruction
// still find them).
//
// Index
//   SingleEventHandler    no-argument handlers            (EventManager)
//   GenericEventHandler   handlers of exactly type T      (EventManager)
//   ObjectArgsHandler     handlers of an object array     (EventManager)
//   DynamicArgHandler     handlers of one std::any        (DynamicEventManager)
//   DynamicArgsHandler    handlers of an object array     (DynamicEventManager)
//
// Add returns a DisposeContainer whose removal calls this registry's Remove with the same key and
// handler. Remove and Invoke before any subscription, or under an unknown key, do nothing.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "game/core/events/DisposeContainer.h"
#include "game/core/events/EventKey.h"
#include "game/core/events/Events.h"

namespace game {

namespace internal {
// A registry over one event class E: the event object is created on the first Add.
template <class E, class Owner>
class KeyedRegistry {
  public:
    using Handler = typename E::Handler;

    static DisposeContainer Add(EventKey key, const Handler& handler) {
        E*& e = Slot();
        if (!e) e = new E();  // lives until the process ends
        e->Add(key, handler);
        return DisposeContainer([k = key.ToString(), handler] { Owner::Remove(k, handler); });
    }
    static void Remove(EventKey key, const Handler& handler) {
        if (E* e = Slot()) e->Remove(key, handler);
    }
    template <class... A>
    static void Invoke(EventKey key, A&&... args) {
        if (E* e = Slot()) e->Invoke(key, std::forward<A>(args)...);
    }
    // The event object, or null before the first subscription.
    static E* Event() { return Slot(); }

  private:
    static E*& Slot() {
        static E* e = nullptr;
        return e;
    }
};

// A per-type identity that needs no RTTI: the address of one variable per T.
// (Writable, so the linker can never fold two of them into one address.)
template <class T>
inline char kTypeTag = 0;
template <class T>
const void* TypeKey() {
    return &kTypeTag<T>;
}
}  // namespace internal

class SingleEventHandler : public internal::KeyedRegistry<SingleEvent, SingleEventHandler> {
  public:
    static SingleEvent* singleEvents() { return Event(); }
};

class ObjectArgsHandler : public internal::KeyedRegistry<ObjectArgsEvent, ObjectArgsHandler> {
  public:
    static ObjectArgsEvent* events() { return Event(); }
};

class DynamicArgHandler : public internal::KeyedRegistry<DynamicArgEvent, DynamicArgHandler> {
  public:
    static DynamicArgEvent* events() { return Event(); }
};

class DynamicArgsHandler : public internal::KeyedRegistry<DynamicArgsEvent, DynamicArgsHandler> {
  public:
    static DynamicArgsEvent* events() { return Event(); }
};

// Typed handlers, partitioned by the exact argument type: T = LevelDataBase* and
// T = SceneLevelData* are different tables, and no conversion happens between them.
class GenericEventHandler {
  public:
    template <class T>
    using Handler = typename GenericEvent<T>::Handler;

    template <class T>
    static DisposeContainer Add(EventKey key, const Handler<T>& handler) {
        auto& table = events()[internal::TypeKey<T>()];
        if (!table) table = std::make_unique<GenericEvent<T>>();
        Cached<T>() = static_cast<GenericEvent<T>*>(table.get());
        Cached<T>()->Add(key, handler);
        return DisposeContainer(
            [k = key.ToString(), handler] { GenericEventHandler::Remove<T>(k, handler); });
    }
    template <class T>
    static void Remove(EventKey key, const Handler<T>& handler) {
        if (GenericEvent<T>* e = Find<T>()) e->Remove(key, handler);
    }
    template <class T>
    static void Invoke(EventKey key, T value) {
        if (GenericEvent<T>* e = Find<T>()) e->Invoke(key, value);
    }
    // T's table, or null before the first subscription with T.
    template <class T>
    static GenericEvent<T>* Find() {
        return Cached<T>();
    }

    // Argument type -> its table; created when the class is first used.
    static std::unordered_map<const void*, std::unique_ptr<EventBase>>& events();

  private:
    // T's table once it exists (tables are never destroyed), so a raise does not search the map.
    template <class T>
    static GenericEvent<T>*& Cached() {
        static GenericEvent<T>* e = nullptr;
        return e;
    }
};

}  // namespace game
