// Registration of the trajectory, obstacle and state machine types (called once at start-up).
#pragma once

namespace game {
void RegisterToolkitPhysicsTypes();
}
