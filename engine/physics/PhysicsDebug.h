// PhysicsDebug: the physics world as coloured line segments for a debug overlay (collider
// wireframes, contact points and normals, joints). The navigation mesh has its own lines
// (NavMeshData::CollectLines).
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct DebugLine {
    Vector3 a{0}, b{0};
    Color color;
};

class PhysicsDebug {
  public:
    // Appends the lines of the current world to `out`.
    static void CollectLines(std::vector<DebugLine>& out, bool colliders = true, bool contacts = true,
                             bool joints = true);
};

}  // namespace engine
