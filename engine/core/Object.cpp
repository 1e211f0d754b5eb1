/*
 * Gives objects their identity and ends their lives. Construction takes a table slot, reusing a
 * freed one before growing the table, and destruction hands the slot back with a raised
 * generation, so ids taken earlier stop matching. Deletion goes through the engine's queue or
 * happens at once through a virtual call.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace engine {

const ClassInfo& Reflectable::GetClass() const {
    return ClassOf<Reflectable>();
}

namespace internal {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    // Slot 0 means "none". Never destroyed: objects freed during static destruction still find
    // it (and the inline mirror in the header never dangles).
    static auto* slots = new std::vector<Slot>(1);
    return *slots;
}
std::vector<uint32_t>& ObjectTable::FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}

ObjectId ObjectTable::Add(Object* obj) {
    auto& slots = Slots();
    auto& free = FreeSlots();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
        // Growing may move the vector's storage, so the mirror that Resolve reads must follow;
        // reusing a slot moves nothing.
        s_slots = slots.data();
        s_count = slots.size();
    }
    slots[index].object = obj;
    return {index, slots[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
    auto& slots = Slots();
    // A stale id changes nothing, since its slot may hold a newer object by now.
    if (id.slot == 0 || id.slot >= slots.size() || slots[id.slot].generation != id.generation) return;
    slots[id.slot].object = nullptr;
    slots[id.slot].generation++;
    FreeSlots().push_back(id.slot);
}

size_t ObjectTable::LiveCount() {
    // Slot 0 is not counted: 5 slots with 1 free mean 3 live objects.
    return Slots().size() - 1 - FreeSlots().size();
}

}  // namespace internal

namespace {
int g_nextInstanceId = 1;
}

Object::Object() {
    _id = internal::ObjectTable::Add(this);
    _instanceId = g_nextInstanceId++;
}

Object::~Object() {
    internal::ObjectTable::Remove(_id);
}

void Object::Destroy(Object* obj, float delay) {
    if (!obj || obj->_destroyRequested) return;
    if (delay <= 0.0f) obj->_destroyRequested = true;
    Engine::Instance().QueueDestroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || !IsAlive(obj->Id())) return;
    obj->_destroyRequested = true;
    obj->DestroyNow();
}

void Object::DestroyNow() {
    delete this;
}

}  // namespace engine
