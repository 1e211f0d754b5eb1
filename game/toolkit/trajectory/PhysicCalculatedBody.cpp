/*
 * Keeps a shared registry of enabled bodies and switches their behaviours and collision reactions
 * off and on around a prediction. The caller brackets its physics steps with BeginSimulation and
 * EndSimulation, and keeps its snapshots in the registry entries.
 */
#include "game/toolkit/trajectory/PhysicCalculatedBody.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace game {

// --- PhysicReact -------------------------------------------------------------------------------
void PhysicReact::SetIsSimulationEnabled(bool on) {
    // A clear left over from the last prediction would otherwise drop the flag just after a new
    // one has set it.
    StopRoutine(_waiting);
    _waiting = {};
    // A disabled component cannot run the routine, so its flag changes at once.
    if (on || !IsActiveAndEnabled()) {
        isSimulationEnabled = on;
        return;
    }
    _waiting = StartRoutine(ClearAtNextFrame());
}

engine::Routine PhysicReact::ClearAtNextFrame() {
    co_await engine::NextFrame();
    isSimulationEnabled = false;
}

void PhysicReact::WhenDisabled() {
    // Its routine stops with it; a pending clear happens now instead.
    if (_waiting) isSimulationEnabled = false;
    _waiting = {};
}

void PhysicReact::ContactBegins(const engine::Collision& collision) {
    if (!isSimulationEnabled) CollisionReaction(collision);
}

// --- PhysicCalculatedBody ----------------------------------------------------------------------
PhysicCalculatedBody::SavedBodies& PhysicCalculatedBody::savedBodies() {
    static SavedBodies s;
    return s;
}

void PhysicCalculatedBody::WhenCreated() {
    _rb = GetComponent<engine::Rigidbody>();
}

void PhysicCalculatedBody::WhenEnabled() {
    auto& s = savedBodies();
    for (auto& e : s)
        if (e.first.Get() == this) return;
    // The snapshot starts as defaults; PhysicCalculation fills it before stepping.
    s.emplace_back(this, BodyData{});
}

void PhysicCalculatedBody::WhenDisabled() {
    auto& s = savedBodies();
    // Also sweeps out entries whose body no longer exists, keeping the order of the rest.
    s.erase(std::remove_if(s.begin(), s.end(),
                           [this](const auto& e) { return e.first.Get() == this || !e.first; }),
            s.end());
}

void PhysicCalculatedBody::BeginSimulation() {
    _isSimulate = true;
    for (auto& b : _disableBySimulation)
        if (b) b->SetEnabled(false);
    for (auto& r : _reactors)
        if (r) r->SetIsSimulationEnabled(true);
}

void PhysicCalculatedBody::EndSimulation() {
    _isSimulate = false;
    for (auto& b : _disableBySimulation)
        if (b) b->SetEnabled(true);
    // An enabled reactor stays held back until the next frame, so it is still muted when
    // OnEndSimulate fires below.
    for (auto& r : _reactors)
        if (r) r->SetIsSimulationEnabled(false);
    OnEndSimulate.Invoke();
}

}  // namespace game
