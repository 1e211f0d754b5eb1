// Registration of the ragdoll and entity physics types (called once at start-up).
#pragma once

namespace game {
void RegisterCombatPhysicsTypes();
}
