/*
 * Drives component hooks through raw-pointer lists, one per frame phase, plus a queue of
 * behaviours still waiting for their first frame. Activate walks an object tree from parent to
 * children and enables components; enabling calls Schedule, which queues a behaviour that has not
 * started and otherwise puts it in the lists its hook mask names. RunStartQueue runs the
 * first-frame hook and then calls Schedule again, so no per-frame hook runs before it. Hooks can
 * destroy, move or toggle what is being walked, so the code works on snapshots of Refs, sets flags
 * before calling hooks and rechecks state after them.
 */
#include "engine/core/Lifecycle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScratchList.h"

namespace engine {

namespace {
// Each listed behaviour stores its own index, so items[slot] is that behaviour and a slot of -1
// means it is not in this list. Removal leaves a null entry until Compact closes the gap.
struct HookList {
    std::vector<Behaviour*> items;
    bool holes = false;
    int running = 0;
};
HookList g_update, g_late, g_fixed;
std::vector<Ref<Behaviour>> g_startQueue;

void AddTo(HookList& l, Behaviour* mb, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(l.items.size());
    l.items.push_back(mb);
}
// Nulls the entry instead of erasing it: erasing would shift later entries, making their stored
// slots wrong and causing a walk in progress to skip one.
void RemoveFrom(HookList& l, int& slot) {
    if (slot < 0) return;
    l.items[static_cast<size_t>(slot)] = nullptr;
    l.holes = true;
    slot = -1;
}
// Closes the holes in order and rewrites the slots: [A, null, C] becomes [A, C] and C's slot goes
// from 2 to 1. It does nothing while a walk is running, because moving entries would upset that
// walk's index.
template <class SlotOf>
void Compact(HookList& l, SlotOf slotOf) {
    if (!l.holes || l.running) return;
    size_t w = 0;
    for (size_t r = 0; r < l.items.size(); ++r) {
        Behaviour* mb = l.items[r];
        if (!mb) continue;
        slotOf(mb) = static_cast<int>(w);
        l.items[w++] = mb;
    }
    l.items.resize(w);
    l.holes = false;
}
template <class Call>
void RunList(HookList& l, Call call) {
    l.running++;
    // Behaviours added during the walk run from the next frame on.
    const size_t n = l.items.size();
    // Indexes rather than iterators, because a hook may append and reallocate the vector. A
    // behaviour removed and added again during the walk gets a slot past n, so it waits for the
    // next walk.
    for (size_t i = 0; i < n; ++i) {
        Behaviour* mb = l.items[i];
        if (mb) call(mb);
    }
    l.running--;
}
}  // namespace

void Lifecycle::Schedule(Behaviour* mb) {
    if (!mb->_startCalled) {
        if (!mb->_startQueued) {
            mb->_startQueued = true;
            g_startQueue.emplace_back(mb);
        }
        return;
    }
    if (mb->_hookMask & kHookEachFrame) AddTo(g_update, mb, mb->_updateSlot);
    if (mb->_hookMask & kHookEachLateFrame) AddTo(g_late, mb, mb->_lateSlot);
    if (mb->_hookMask & kHookEachPhysicsStep) AddTo(g_fixed, mb, mb->_fixedSlot);
}

// Leaves the start queue alone. RunStartQueue skips disabled behaviours itself, and _startQueued
// stays set, so enabling again before then adds no duplicate.
void Lifecycle::Unschedule(Behaviour* mb) {
    RemoveFrom(g_update, mb->_updateSlot);
    RemoveFrom(g_late, mb->_lateSlot);
    RemoveFrom(g_fixed, mb->_fixedSlot);
}

void Lifecycle::EnableComponent(Component* c) {
    SceneObject* go = c->GetSceneObject();
    if (!go || !go->_activeInHierarchy || go->_constructing || go->_isTemplate) return;
    ObjectId id = c->Id();
    if (!c->_createdCalled) {
        // Set before the hook, so a nested EnableComponent from inside WhenCreated does not call
        // it a second time.
        c->_createdCalled = true;
        c->WhenCreated();
        if (!Object::IsAlive(id) || !go->_activeInHierarchy) return;
    }
    if (c->IsEnabledSelf() && !c->_enableCalled && !c->IsDestroyRequested()) {
        c->_enableCalled = true;
        c->WhenEnabled();
        if (!Object::IsAlive(id)) return;
        // WhenEnabled may have disabled the component again; scheduling it then would run hooks on
        // a disabled behaviour.
        if (auto* mb = dynamic_cast<Behaviour*>(c); mb && mb->_enableCalled) Schedule(mb);
    }
}

void Lifecycle::DisableComponent(Component* c) {
    // Routines may already run between WhenCreated and WhenEnabled; they stop with the behaviour too.
    if (auto* mb = dynamic_cast<Behaviour*>(c); mb && !c->_enableCalled) mb->StopAllRoutines();
    if (!c->_enableCalled) return;
    // Cleared before the hook so that a nested DisableComponent returns early instead of repeating
    // WhenDisabled.
    c->_enableCalled = false;
    if (auto* mb = dynamic_cast<Behaviour*>(c)) {
        Unschedule(mb);
        mb->StopAllRoutines();
    }
    c->WhenDisabled();
}

void Lifecycle::Activate(SceneObject* go) {
    if (go->_activeInHierarchy || !go->_activeSelf || go->_dying) return;
    go->_activeInHierarchy = true;
    ObjectId id = go->Id();
    // A snapshot, because hooks may add or remove components while the loop runs.
    ScratchList<Ref<Component>> comps(go->_components.begin(), go->_components.end());
    // Each hook may destroy or deactivate this object: check after every call.
    for (auto& r : comps) {
        if (Component* c = r.Get()) EnableComponent(c);
        if (!Object::IsAlive(id) || !go->_activeInHierarchy) return;
    }
    ScratchList<Ref<SceneObject>> kids;
    for (Transform* t : go->_transform->Children()) kids->emplace_back(t->GetSceneObject());
    for (auto& k : kids) {
        SceneObject* g = k.Get();
        // The parent is checked again because a sibling's hook may have moved this child elsewhere
        // since the snapshot.
        if (g && g->Parent() == go && g->_activeSelf) Activate(g);
        if (!Object::IsAlive(id) || !go->_activeInHierarchy) return;
    }
}

void Lifecycle::Deactivate(SceneObject* go) {
    if (!go->_activeInHierarchy) return;
    go->_activeInHierarchy = false;
    ObjectId id = go->Id();
    // An WhenDisabled may destroy or re-activate this object, or move a child elsewhere (a child
    // detached to an active parent stays active).
    ScratchList<Ref<Component>> comps(go->_components.begin(), go->_components.end());
    for (auto& r : comps) {
        if (Component* c = r.Get()) DisableComponent(c);
        if (!Object::IsAlive(id) || go->_activeInHierarchy) return;
    }
    ScratchList<Ref<SceneObject>> kids;
    for (Transform* t : go->_transform->Children()) kids->emplace_back(t->GetSceneObject());
    for (auto& k : kids) {
        if (SceneObject* g = k.Get(); g && g->Parent() == go && g->_activeInHierarchy) Deactivate(g);
        if (!Object::IsAlive(id) || go->_activeInHierarchy) return;
    }
}

void Lifecycle::RunStartQueue() {
    if (g_startQueue.empty()) return;
    // The swap trades buffers: both keep their capacity.
    ScratchList<Ref<Behaviour>> batch;
    // Behaviours queued by AtFirstFrame land in the emptied g_startQueue and wait for the next
    // call, so this loop's batch does not grow.
    batch->swap(g_startQueue);
    for (auto& r : batch) {
        Behaviour* mb = r.Get();
        if (!mb) continue;
        // Cleared even if the behaviour is skipped below, so one that is disabled now can queue
        // again when it is next enabled.
        mb->_startQueued = false;
        if (mb->_startCalled || !mb->_enableCalled) continue;
        // Set before the hook: if AtFirstFrame disables and re-enables its behaviour, Schedule
        // puts it straight into the lists, and the call below finds the slots taken and adds
        // nothing.
        mb->_startCalled = true;
        ObjectId id = mb->Id();
        mb->AtFirstFrame();
        if (Object::IsAlive(id) && mb->_enableCalled) Schedule(mb);
    }
}

void Lifecycle::RunUpdate() {
    RunList(g_update, [](Behaviour* mb) { mb->EachFrame(); });
    Compact(g_update, [](Behaviour* mb) -> int& { return mb->_updateSlot; });
}
void Lifecycle::RunLateUpdate() {
    RunList(g_late, [](Behaviour* mb) { mb->EachLateFrame(); });
    Compact(g_late, [](Behaviour* mb) -> int& { return mb->_lateSlot; });
}
void Lifecycle::RunFixedUpdate() {
    RunList(g_fixed, [](Behaviour* mb) { mb->EachPhysicsStep(); });
    Compact(g_fixed, [](Behaviour* mb) -> int& { return mb->_fixedSlot; });
}
void Lifecycle::Clear() {
    g_update = {};
    g_late = {};
    g_fixed = {};
    g_startQueue.clear();
}
size_t Lifecycle::UpdateCount() {
    size_t n = 0;
    // Holes stay in the list until the next Compact, so the size alone would count too many.
    for (Behaviour* mb : g_update.items)
        if (mb) ++n;
    return n;
}

}  // namespace engine
