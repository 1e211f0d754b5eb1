// Listed<T>: a member that keeps its owner in T's list of live instances for as long as the owner
// lives. Code that looks for the few objects of one kind among many reads the list instead of
// walking every scene object each frame. The list holds every instance: prefab templates, objects
// not in a scene, inactive ones; the reader filters. Its order means nothing (a removal moves the
// last entry into the gap), so a reader that needs scene order restores it itself.
//
//   class Enemy : public engine::Behaviour { ... engine::Listed<Enemy> _listed{this}; };
//   for (const engine::Listed<Enemy>* l : engine::Listed<Enemy>::All()) use(l->Owner());
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class Listed {
  public:
    explicit Listed(T* owner) : _owner(owner), _index(Entries().size()) { Entries().push_back(this); }
    ~Listed() {
        std::vector<Listed*>& all = Entries();
        all[_index] = all.back();
        all[_index]->_index = _index;
        all.pop_back();
    }
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;

    T* Owner() const { return _owner; }
    static const std::vector<Listed*>& All() { return Entries(); }

  private:
    // Never freed: an owner destroyed during static destruction still finds its list.
    static std::vector<Listed*>& Entries() {
        static auto* all = new std::vector<Listed*>();
        return *all;
    }
    T* _owner;
    size_t _index;
};

}  // namespace engine
