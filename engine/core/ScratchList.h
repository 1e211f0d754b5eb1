// A working list borrowed for one scope from a stack of lists that keep their capacity. Walks that
// copy what they iterate (a hook may change the original) then allocate nothing once warm, nested
// walks included: each nesting depth has its own list. One stack per element type and thread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

template <class T>
class ScratchList {
  public:
    ScratchList() : _list(Acquire()) {}
    template <class It>
    ScratchList(It first, It last) : _list(Acquire()) {
        _list.assign(first, last);
    }
    ~ScratchList() {
        _list.clear();
        --State().depth;
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;

    std::vector<T>& operator*() { return _list; }
    std::vector<T>* operator->() { return &_list; }
    auto begin() { return _list.begin(); }
    auto end() { return _list.end(); }

  private:
    struct Stack {
        std::vector<std::unique_ptr<std::vector<T>>> lists;
        size_t depth = 0;
    };
    static Stack& State() {
        thread_local Stack s;
        return s;
    }
    static std::vector<T>& Acquire() {
        Stack& s = State();
        if (s.depth == s.lists.size()) s.lists.push_back(std::make_unique<std::vector<T>>());
        return *s.lists[s.depth++];
    }
    std::vector<T>& _list;
};

}  // namespace engine
