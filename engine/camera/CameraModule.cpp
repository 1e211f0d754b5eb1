/*
 * Registers the camera types for reflection, with bases ahead of the types built on them:
 * CameraPipelineComponent, for example, comes before CameraNoise, which derives from it.
 */
#include "engine/camera/CameraModule.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/FramingFollow.h"
#include "engine/camera/LockHeightExtension.h"
#include "engine/camera/VirtualCamera.h"

namespace engine {

void RegisterCameraTypes() {
    RegisterType<CameraPipelineComponent>();
    RegisterType<CameraExtension>();
    RegisterType<VirtualCamera>();
    RegisterType<FramingFollow>();
    RegisterType<CameraNoise>();
    RegisterType<LockHeightExtension>();
    RegisterType<CameraBrain>();
}

}  // namespace engine
