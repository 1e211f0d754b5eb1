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

  private:
    bool _drawInstalled = false;
};

// Puts the drawn poses of moving bodies in place before the cameras and takes them out after the
// renderer (two systems: the first runs before every other, the second after).
class PhysicsDrawnPoses : public Subsystem {
  public:
    explicit PhysicsDrawnPoses(bool begin) : _begin(begin) {}
    const char* Name() const override { return _begin ? "Physics drawn poses" : "Physics poses back"; }
    int Order() const override { return _begin ? -10000 : 10000; }
    void OnCameraUpdate() override;
    void OnFrameEnd() override;

  private:
    bool _begin;
};

}  // namespace engine
