// Event: a multicast list of delegates (change notifications such as CountChanged or OnDeath).
// Handlers are removed by bound object and member. Changes made by a handler during a raise take
// effect within that raise: an appended handler runs after the others, a removal shifts the list.
// Raising never allocates. A handler may destroy the event's owner (and so the event): the raise
// then ends at once, and no later handler of that list runs.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine {

namespace internal {
// Lets a raise notice that a handler destroyed the list being raised. Each raise pushes a frame
// on the list's stack of raises; the list's destructor marks every open frame dead. Copies and
// moves of the list start with no raise of their own.
class RaiseTracker {
  public:
    RaiseTracker() = default;
    RaiseTracker(const RaiseTracker&) noexcept {}
    RaiseTracker& operator=(const RaiseTracker&) noexcept { return *this; }
    ~RaiseTracker() {
        for (Frame* f = _top; f; f = f->outer) f->alive = false;
    }

    class Scope {
      public:
// The frame is unlinked by the destructor below; GCC cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit Scope(const RaiseTracker& t) : _tracker(t), _frame{t._top, true} {
            t._top = &_frame;
        }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            if (_frame.alive) _tracker._top = _frame.outer;
        }
        // False once the list was destroyed; the raise must not touch it again.
        bool Alive() const {
            return _frame.alive;
        }

      private:
        const RaiseTracker& _tracker;
        struct Frame {
            Frame* outer;
            bool alive;
        } _frame;
        friend class RaiseTracker;
    };

  private:
    using Frame = Scope::Frame;
    mutable Frame* _top = nullptr;
};
}  // namespace internal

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
        internal::RaiseTracker::Scope raise(_raises);
        for (size_t i = 0; raise.Alive() && i < _handlers.size(); ++i) {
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
    internal::RaiseTracker _raises;
};

}  // namespace engine
