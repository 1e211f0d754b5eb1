// Object: the base of everything with an identity (scene objects, components, assets).
// Ref<T>: a validity-checked reference that reads as empty once its object is destroyed.
//
// Index
//   Object        identity, name, Destroy / DestroyImmediate
//   ObjectId      slot + generation handle kept in a process-wide table
//   Ref<T>        weak reference to an Object (or a type implementing an interface)
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Reflectable.h"

namespace engine {

class Object;

struct ObjectId {
    uint32_t slot = 0;  // 0 = none
    uint32_t generation = 0;
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

namespace internal {
// The table every live Object is entered into; a slot's generation grows when its object dies,
// so stale handles can be told apart from live ones in O(1).
class ObjectTable {
  public:
    static ObjectId Add(Object* obj);
    static void Remove(ObjectId id);
    // Inline and without the guarded table: every Ref read (many per frame) comes here.
    static Object* Resolve(ObjectId id) {
        if (id.slot == 0 || id.slot >= s_count) return nullptr;
        const Slot& s = s_slots[id.slot];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount();
    // Walks the table by index (a one-off sweep such as retargeting references); At gives null
    // for a free slot.
    static size_t SlotCount() { return Slots().size(); }
    static Object* At(size_t slot) { return Slots()[slot].object; }

  private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeSlots();
    // Slots().data() and size(), set whenever the table grows (zero before the first object).
    static inline Slot* s_slots = nullptr;
    static inline size_t s_count = 0;
};
}  // namespace internal

class Object : public Reflectable {
  public:
    SS_CLASS(Object, Reflectable)
    SS_FIELDS()

    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    // A process-unique positive number for the object's lifetime (never reused while alive); not
    // a checked reference, that is Id().
    int SerialNumber() const { return _instanceId; }
    ObjectId Id() const { return _id; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Destroys the object at the end of the current frame (or after `delay` seconds of game time).
    static void Destroy(Object* obj, float delay = 0.0f);
    // Destroys the object now. Destroying a game object destroys its children and components.
    static void DestroyImmediate(Object* obj);
    // True once Destroy was asked for (the object still lives until the end of the frame).
    bool IsDestroyRequested() const { return _destroyRequested; }

    static bool IsAlive(ObjectId id) { return internal::ObjectTable::Resolve(id) != nullptr; }

  protected:
    // Called by DestroyImmediate; scene objects and components override it to run their
    // disable/destroy hooks and detach themselves before the memory goes.
    virtual void DestroyNow();
    friend class SceneLoader;
    friend class Engine;
    friend class SceneObject;
    bool _destroyRequested = false;

  private:
    ObjectId _id;
    int _instanceId = 0;
    std::string _name;
};

// Reference that knows when its object is gone. T may be an Object type or an interface
// implemented by Object types (resolved with dynamic_cast).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* ptr) { Reset(ptr); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* ptr = nullptr) {
        _ptr = ptr;
        if (!ptr) {
            _id = {};
            return;
        }
        const Object* o;
        if constexpr (std::is_base_of_v<Object, T>)
            o = ptr;
        else
            o = dynamic_cast<const Object*>(ptr);
        _id = o ? o->Id() : ObjectId{};
        if (!o) _ptr = nullptr;
    }

    T* Get() const { return internal::ObjectTable::Resolve(_id) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    ObjectId Id() const { return _id; }
    // True when this reference was set to an object (alive or not), even if it is gone since.
    bool WasAssigned() const { return _id.slot != 0; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

    Object* GetObject() const {
        if constexpr (std::is_base_of_v<Object, T>)
            return Get();
        else
            return internal::ObjectTable::Resolve(_id);
    }

  private:
    T* _ptr = nullptr;
    ObjectId _id;
};

// Alive check for raw pointers that may be stale is impossible; use Ref<T>. This helper covers
// the common "is this reference set and alive" question for refs.
template <class T>
inline bool IsAlive(const Ref<T>& r) {
    return static_cast<bool>(r);
}

}  // namespace engine
