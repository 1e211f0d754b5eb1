// KeySequence: the keys a saving backend has registered, walked lazily. Every walk starts at the
// first slot and reads the registry again at each step, so keys saved during a walk are seen.
#pragma once

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace game {

class KeySequence {
  public:
    // Advances `slot` to the slot after the next live key and returns that key; false at the end.
    using Next = std::function<bool(int& slot, std::string& key)>;

    KeySequence() = default;
    explicit KeySequence(Next next) : _next(std::make_shared<Next>(std::move(next))) {}

    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        iterator() = default;
        explicit iterator(std::shared_ptr<Next> next) : _next(std::move(next)) { Advance(); }
        reference operator*() const { return _key; }
        pointer operator->() const { return &_key; }
        iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a._next == b._next && (!a._next || a._slot == b._slot);
        }

      private:
        void Advance() {
            if (_next && !(*_next)(_slot, _key)) _next.reset();
        }
        std::shared_ptr<Next> _next;
        int _slot = 0;
        std::string _key;
    };

    iterator begin() const { return _next ? iterator(_next) : iterator(); }
    iterator end() const { return iterator(); }
    std::vector<std::string> ToVector() const { return {begin(), end()}; }

  private:
    std::shared_ptr<Next> _next;
};

}  // namespace game
