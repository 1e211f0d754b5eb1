// Start-up of the physics module: its reflected types, its frame hook (a Subsystem stepping the
// world in the fixed step) and its part of the state hash.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

// Registers the types and the bodies' part of the state hash (safe to call again).
void RegisterPhysicsTypes();

class PhysicsDrawnPoses;

// Steps the world in the fixed step; its two drawn-pose systems go first and last in the frame.
class PhysicsSystem : public Subsystem {
  public:
    static PhysicsSystem& Instance();
    static PhysicsDrawnPoses& DrawnPosesBegin();
    static PhysicsDrawnPoses& DrawnPosesEnd();
    const char* Name() const override { return "Physics"; }
    void OnFixedStep(float dt) override;
    void OnShutdown() override;
};

// Puts the drawn poses of moving bodies in place before the cameras and takes them out after the
// renderer (two systems: the first runs before every other, the second after).
class PhysicsDrawnPoses : public Subsystem {
  public:
    explicit PhysicsDrawnPoses(bool begin) : _begin(begin) {}
    const char* Name() const override { return _begin ? "Physics drawn poses" : "Physics poses back"; }
    void OnCameraUpdate() override;
    void OnFrameEnd() override;

  private:
    bool _begin;
};

}  // namespace engine
