// PhysicCalculatedBody: a scene body that a physical trajectory prediction freezes and restores;
// PhysicReact: a component whose collision reaction is held back during predictions.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class PhysicReact : public engine::Behaviour {
  public:
    SS_CLASS(PhysicReact, engine::Behaviour)
    SS_FIELDS()
    bool IsSimulationEnabled() const { return isSimulationEnabled; }
    // On: at once. Off: at the next frame, so the collisions the restoration causes are still
    // held back.
    void SetIsSimulationEnabled(bool on);

    void ContactBegins(const engine::Collision& collision) override;
    void WhenDisabled() override;

  protected:
    // The reaction to a physical collision (none in the base).
    virtual void CollisionReaction(const engine::Collision& collision) { (void)collision; }

  private:
    engine::Routine ClearAtNextFrame();
    bool isSimulationEnabled = false;
    engine::RoutineHandle _waiting;
};

struct BodyData {
    engine::Vector3 position{0};
    engine::Quaternion rotation{1, 0, 0, 0};
    engine::Vector3 velocity{0};
    engine::Vector3 angularVelocity{0};
};

class PhysicCalculatedBody : public engine::Behaviour {
  public:
    SS_CLASS(PhysicCalculatedBody, engine::Behaviour)
    SS_FIELDS(_disableBySimulation, _reactors)

    engine::Event<> OnEndSimulate;
    bool IsSimulate() const { return _isSimulate; }
    engine::Rigidbody* Body() const { return _rb.Get(); }

    // The registered bodies (enabled ones) in the order they registered, with their snapshots.
    using SavedBodies = std::vector<std::pair<engine::Ref<PhysicCalculatedBody>, BodyData>>;
    static SavedBodies& savedBodies();

    void BeginSimulation();
    void EndSimulation();
    void AddDisabledBySimulation(engine::Behaviour* b) { _disableBySimulation.emplace_back(b); }
    void AddReactor(PhysicReact* r) { _reactors.emplace_back(r); }

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    std::vector<engine::Ref<engine::Behaviour>> _disableBySimulation;
    std::vector<engine::Ref<PhysicReact>> _reactors;
    engine::Ref<engine::Rigidbody> _rb;
    bool _isSimulate = false;
};

}  // namespace game
