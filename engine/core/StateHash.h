// A hash of the state of every live object (names, transforms, active and enabled flags, plus
// whatever engine modules add), printed by --state-hash so that two runs with the same seed can
// be compared bit for bit.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace engine {

class SceneObject;
class Component;

class StateHasher {
  public:
    void Add(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            _h ^= p[i];
            _h *= 1099511628211ull;
        }
    }
    template <class T>
    void AddValue(const T& v) {
        Add(&v, sizeof(T));
    }
    void AddString(std::string_view s) {
        Add(s.data(), s.size());
        AddValue(s.size());
    }
    uint64_t Value() const { return _h; }

  private:
    uint64_t _h = 1469598103934665603ull;
};

class StateHash {
  public:
    // A module adds its per-component state (for example a body's velocity).
    using Contributor = std::function<void(const Component&, StateHasher&)>;
    static void AddContributor(Contributor c);
    // Leaves an object and its children out of the hash: a tool that watches the game (the bot
    // player) is not part of its state, so a replay without it hashes the same.
    static void Exclude(const SceneObject& object);
    // Every live object with the frame count.
    static uint64_t Compute();
    // One object and everything under it, for a hash of a part of the scene.
    static void AddObject(const SceneObject& root, StateHasher& h);
};

}  // namespace engine
