// Start-up of the physics module: its reflected types, its frame hook (a Subsystem stepping the
// world in the fixed step) and its part of the state hash.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

// Registers the types and plugs the physics step into Engine::Instance() (safe to call again,
// also after an engine shutdown).
void RegisterPhysicsTypes();

class PhysicsSystem : public Subsystem {
  public:
    static PhysicsSystem& Instance();
    const char* Name() const override { return "Physics"; }
    int Order() const override { return -100; }  // before other fixed-step systems
    void OnFixedStep(float dt) override;
    void OnShutdown() override;
};

}  // namespace engine
