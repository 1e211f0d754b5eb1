// The event classes behind the bus registries. Each holds one map from key text to an ordered
// list of handlers. A list is created the first time its key is subscribed and stays in the map.
//
// Index
//   ObjectArray       the "array of objects" argument (a vector of std::any)
//   EventBase         empty base of the event classes
//   KeyedEvent<A...>  key -> handler list; Add / Remove / Invoke
//   SingleEvent       no argument
//   GenericEvent<T>   one argument of exactly type T
//   ObjectArgsEvent   one object array (typed bus)
//   DynamicArgEvent   one object of any type (std::any)
//   DynamicArgsEvent  one object array (loosely typed bus)
//
// Raising walks the list by position and re-reads its length at every step, so a handler added
// during a raise runs in that raise, and a removal at or before the current position makes the
// next handler miss this raise. Nothing is caught: a handler's exception ends the raise.
// A raise allocates nothing: an enumeration key finds its list by the number its text was given
// (no hashing), a text key is looked up as a string_view, and handlers are called in place (the
// graveyard for removals during a raise is reserved up front).
#pragma once

#include <algorithm>
#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"
#include "game/core/events/EventKey.h"

namespace game {

// Each handler receives the very array given to the raise.
using ObjectArray = std::vector<std::any>;

class EventBase {
  public:
    virtual ~EventBase() = default;
};

namespace internal {
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
}  // namespace internal

template <class... A>
class KeyedEvent : public EventBase {
  public:
    using Handler = engine::Delegate<void(A...)>;
    using HandlerList = std::vector<Handler>;

    // Appends the handler; no duplicate check (a handler added twice runs twice).
    void Add(EventKey key, const Handler& handler) {
        const std::string_view text = key.Text();
        auto it = _lists.find(text);
        if (it == _lists.end()) {
            it = _lists.emplace(std::string(text), HandlerList{}).first;
            const uint32_t id = key.Id() ? key.Id() : internal::InternKeyText(text).id;
            if (_byId.size() <= id) _byId.resize(id + 1, nullptr);
            _byId[id] = &it->second;  // map nodes never move
        }
        it->second.push_back(handler);
    }

    // Removes the first entry equal to the handler, if any.
    void Remove(EventKey key, const Handler& handler) {
        HandlerList* list = Lookup(key);
        if (!list) return;
        auto found = std::find(list->begin(), list->end(), handler);
        if (found == list->end()) return;
        // A handler may remove itself while it runs: keep a stored callable alive until the
        // outermost raise is over.
        if (_raiseDepth > 0) _graveyard.push_back(std::move(*found));
        list->erase(found);
    }

    void Invoke(EventKey key, A... args) {
        // Map nodes never move, so the list stays valid while handlers subscribe other keys.
        HandlerList* list = Lookup(key);
        if (!list) return;
        RaiseScope scope(*this);
        for (size_t i = 0; i < list->size(); ++i) {
            // Called in place: a delegate reads its target before the call and never touches
            // itself afterwards, so the list may grow or shift inside the call; a removed
            // callable's storage is kept in the graveyard until the raise ends.
            if ((*list)[i]) (*list)[i](args...);
        }
    }

    // The list of a key, or null if it was never subscribed.
    const HandlerList* Find(EventKey key) const { return const_cast<KeyedEvent*>(this)->Lookup(key); }
    size_t Count(EventKey key) const {
        const HandlerList* l = Find(key);
        return l ? l->size() : 0;
    }

    KeyedEvent() { _graveyard.reserve(4); }

  private:
    HandlerList* Lookup(const EventKey& key) {
        if (const uint32_t id = key.Id()) return id < _byId.size() ? _byId[id] : nullptr;
        auto it = _lists.find(key.Text());
        return it == _lists.end() ? nullptr : &it->second;
    }

    // Puts back the depth it found rather than counting down (a nested raise always leaves the
    // depth as it found it): a raise then waits on one memory round trip through the depth, not
    // two, which is most of a one-handler raise's cost.
    struct RaiseScope {
        KeyedEvent& e;
        const int outer;
        explicit RaiseScope(KeyedEvent& ev) : e(ev), outer(ev._raiseDepth) { e._raiseDepth = outer + 1; }
        ~RaiseScope() {
            e._raiseDepth = outer;
            if (outer == 0 && !e._graveyard.empty()) e._graveyard.clear();
        }
    };

    std::unordered_map<std::string, HandlerList, internal::KeyHash, std::equal_to<>> _lists;
    std::vector<HandlerList*> _byId;  // key text number -> its list (null: never subscribed here)
    int _raiseDepth = 0;
    HandlerList _graveyard;  // handlers removed during a raise, released when it ends
};

class SingleEvent : public KeyedEvent<> {};

template <class T>
class GenericEvent : public KeyedEvent<T> {};

class ObjectArgsEvent : public KeyedEvent<const ObjectArray&> {};
class DynamicArgEvent : public KeyedEvent<const std::any&> {};
class DynamicArgsEvent : public KeyedEvent<const ObjectArray&> {};

}  // namespace game
