/*
 * Bakes the scene's navigation mesh at the first frame, remembers whether that worked, and logs a
 * warning when it did not.
 */
#include "game/devtools/LevelNavMeshBaker.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMesh.h"

namespace game {

void LevelNavMeshBaker::AtFirstFrame() {
    _baked = engine::NavMesh::BakeScene();
    if (!_baked)
        SS_LOG_WARN("level '{}': no navigation mesh could be baked; its enemies will stand",
                    GetSceneObject()->Name());
}

}  // namespace game
