// DisposeContainer: one subscription handle. Invoke runs the stored removal once and forgets it.
// Copies of a handle share its state, so disposing any copy disposes "the" handle: a second
// Invoke through any copy does nothing (and cannot remove a second copy of a handler that was
// subscribed twice).
#pragma once

#include <functional>
#include <memory>

namespace game {

class DisposeContainer {
  public:
    DisposeContainer() = default;
    explicit DisposeContainer(std::function<void()> disposeAction)
        : _state(std::make_shared<State>(State{std::move(disposeAction)})) {}

    // Runs the removal if it is still set, then clears it.
    void Invoke() const {
        if (!_state || !_state->_disposeAction) return;
        std::function<void()> action = std::move(_state->_disposeAction);
        _state->_disposeAction = nullptr;
        action();
    }
    // True while the removal has not run yet.
    bool IsPending() const { return _state && static_cast<bool>(_state->_disposeAction); }

    friend bool operator==(const DisposeContainer& a, const DisposeContainer& b) {
        return a._state == b._state;
    }

  private:
    struct State {
        std::function<void()> _disposeAction;
    };
    std::shared_ptr<State> _state;
};

}  // namespace game
