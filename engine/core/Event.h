// Event: a multicast list of delegates (change notifications such as CountChanged or OnDeath).
// Handlers are removed by bound object and member. Changes made by a handler during a raise take
// effect within that raise: an appended handler runs after the others, a removal shifts the list.
// Raising never allocates.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine {

template <class... A>
class Event {
  public:
    using Handler = Delegate<void(A...)>;

    void Add(const Handler& h) {
        if (h) _handlers.push_back(h);
    }
    template <class C, class M>
    void Add(C* obj, void (M::*method)(A...)) {
        Add(Handler(obj, method));
    }

    // Removes the first handler equal to h; returns whether one was found.
    bool Remove(const Handler& h) {
        auto it = std::find(_handlers.begin(), _handlers.end(), h);
        if (it == _handlers.end()) return false;
        _handlers.erase(it);
        return true;
    }
    template <class C, class M>
    bool Remove(C* obj, void (M::*method)(A...)) {
        return Remove(Handler(obj, method));
    }

    // Removes every handler bound to obj (an owner going away).
    void RemoveAllOf(const void* obj) {
        std::erase_if(_handlers, [obj](const Handler& h) { return h.IsBoundTo(obj); });
    }

    void operator+=(const Handler& h) { Add(h); }
    void operator-=(const Handler& h) { Remove(h); }

    void Invoke(A... args) const {
        // Re-read the size at every step: handlers may add or remove handlers while we walk.
        for (size_t i = 0; i < _handlers.size(); ++i) {
            Handler h = _handlers[i];  // copy: the vector may reallocate inside the call
            if (h) h(args...);
        }
    }
    void operator()(A... args) const { Invoke(args...); }

    void Clear() { _handlers.clear(); }
    size_t Count() const { return _handlers.size(); }
    bool Empty() const { return _handlers.empty(); }
    bool Contains(const Handler& h) const {
        return std::find(_handlers.begin(), _handlers.end(), h) != _handlers.end();
    }

  private:
    std::vector<Handler> _handlers;
};

}  // namespace engine
