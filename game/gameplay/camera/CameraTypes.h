// The game's camera types (virtual-camera helpers, shake triggers, the camera rig).
#pragma once

namespace game {
void RegisterGameCameraTypes();
}
