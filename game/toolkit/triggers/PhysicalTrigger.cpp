/*
 * Filters physical contacts through a list of conditions and fires the trigger's action when all
 * of them hold. Enter, stay and exit callbacks lead into Process, while the box variant finds its
 * contacts itself by comparing each physics step's overlap with the one before.
 */
#include "game/toolkit/triggers/PhysicalTrigger.h"

#include <algorithm>

#include "engine/physics/Physics.h"

namespace game {

void PhysicalTrigger::Process(engine::Collider* other) {
    // Stops at the first failure, so the order matters for conditions that keep state: a
    // NotFirstTimeCondition placed after a failing one is not asked and keeps its first time.
    for (auto& c : _conditions)
        if (c && !c->IsMet(other)) return;
    FireAction();
}

engine::Collider* ColliderTrigger::Volume() {
    // While no collider is found, each call searches again, so one added later is still picked up.
    if (!_collider) {
        _collider.Reset(GetComponent<engine::Collider>());
        if (engine::Collider* c = _collider.Get()) c->SetIsTrigger(true);
    }
    return _collider.Get();
}

void ColliderTrigger::Enable() {
    if (engine::Collider* c = Volume()) c->SetEnabled(true);
}

void ColliderTrigger::Disable() {
    if (engine::Collider* c = Volume()) c->SetEnabled(false);
}

void ColliderTriggerExitTrigger::OverlapEnds(engine::Collider* other) {
    if (engine::Physics::EndCause() == engine::ContactEnd::Left) Process(other);
}

void CollisionExitTrigger::ContactEnds(const engine::Collision& c) {
    if (engine::Physics::EndCause() == engine::ContactEnd::Left) Process(c.collider);
}

void BoxTrigger::EachPhysicsStep() {
    constexpr int kMax = 64;
    engine::Collider* found[kMax];
    engine::Transform* t = GetTransform();
    // The query takes half extents, so a size of 1 becomes 0.5 each way. At most 64 colliders are
    // reported per step.
    int n = engine::Physics::OverlapBox(t->Position(), _size * 0.5f, found, kMax);
    std::vector<engine::Ref<engine::Collider>> now;
    now.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        engine::Collider* c = found[i];
        if (!c || c->GetSceneObject() == GetSceneObject()) continue;
        now.emplace_back(c);
    }
    std::vector<engine::Ref<engine::Collider>> before = std::move(_inside);
    // Updated before any action runs, so an action that reads Inside() sees this step's contents.
    _inside = now;
    // An action may destroy this trigger or a collider still waiting in `now`; the references turn
    // null then, which ends the loop or skips that entry.
    engine::Ref<BoxTrigger> self(this);
    for (const auto& r : now) {
        engine::Collider* c = r.Get();
        bool wasInside =
            std::any_of(before.begin(), before.end(), [c](const auto& b) { return b.Get() == c; });
        if (c && !wasInside) Process(c);
        if (!self) return;
    }
}

}  // namespace game
