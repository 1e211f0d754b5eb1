// EventDisposal: the subscriptions one owner drops together. Dispose releases the handles in the
// order they were added and leaves the collection empty and reusable.
//
// The collection also disposes itself when it is destroyed: a handler bound to an owner that is
// gone must never be called again.
//
// EventDisposalExtension::AddTo (also the free function AddTo) registers a handle and returns it,
// so a subscription and its registration read as one expression:
//   AddTo(EventManager::Add(MainEnumEvent::Win, {this, &GameLogic::OnWin}), _disposal);
#pragma once

#include <deque>

#include "game/core/events/DisposeContainer.h"

namespace game {

class EventDisposal {
  public:
    EventDisposal() = default;
    EventDisposal(const EventDisposal&) = delete;
    EventDisposal& operator=(const EventDisposal&) = delete;
    EventDisposal(EventDisposal&& o) noexcept : _disposeActions(std::move(o._disposeActions)) {
        o._disposeActions.clear();
    }
    EventDisposal& operator=(EventDisposal&& o) noexcept;
    ~EventDisposal() { Dispose(); }

    void Add(const DisposeContainer& container) { _disposeActions.push_back(container); }
    void Dispose();

    size_t Count() const { return _disposeActions.size(); }
    bool Empty() const { return _disposeActions.empty(); }

  private:
    std::deque<DisposeContainer> _disposeActions;
};

struct EventDisposalExtension {
    static DisposeContainer AddTo(const DisposeContainer& container, EventDisposal& disposal) {
        disposal.Add(container);
        return container;
    }
};

inline DisposeContainer AddTo(const DisposeContainer& container, EventDisposal& disposal) {
    return EventDisposalExtension::AddTo(container, disposal);
}

}  // namespace game
