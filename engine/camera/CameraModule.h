// The camera module's reflected types (virtual cameras, their components and the brain).
#pragma once

namespace engine {
void RegisterCameraTypes();
}
