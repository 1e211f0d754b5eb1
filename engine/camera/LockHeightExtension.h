// LockHeightExtension: pins the camera's height after the body has placed it (a camera that glides
// with the player over uneven ground without bobbing).
#pragma once

#include "engine/camera/VirtualCamera.h"

namespace engine {

class LockHeightExtension : public CameraExtension {
  public:
    SS_CLASS(LockHeightExtension, CameraExtension)
    SS_FIELDS(_height)

    float Height() const { return _height; }
    void SetHeight(float y) { _height = y; }

    void PostPipelineStage(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                           float deltaTime) override {
        (void)vcam, (void)deltaTime;
        if (stage == CameraStage::Body) state.rawPosition.y = _height;
    }

  private:
    float _height = 10;
};

}  // namespace engine
