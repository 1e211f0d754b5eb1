// CameraSystem: the camera module's part of the engine frame. In the virtual-camera phase (after
// EachLateFrame) it updates every enabled brain whose update method is EachLateFrame; manual brains
// wait for their ManualUpdate() call.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class CameraSystem : public Subsystem {
  public:
    static CameraSystem& Instance();

    const char* Name() const override { return "Camera"; }
    void OnCameraUpdate() override;
};

}  // namespace engine
