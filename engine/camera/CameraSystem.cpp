/*
 * Walks a snapshot of the registered brains and runs ManualUpdate() on those still present, not
 * manual and active when their turn comes.
 */
#include "engine/camera/CameraSystem.h"

#include <vector>

#include "engine/camera/CameraBrain.h"
#include "engine/core/ScratchList.h"
#include "engine/core/Time.h"

namespace engine {

CameraSystem& CameraSystem::Instance() {
    static CameraSystem s;
    return s;
}

void CameraSystem::OnCameraUpdate() {
    // Copy: a camera's events may enable or disable brains.
    ScratchList<Ref<CameraBrain>> brains(CameraBrain::AllBrains().begin(), CameraBrain::AllBrains().end());
    for (const Ref<CameraBrain>& b : brains) {
        CameraBrain* brain = b.Get();
        // Tested inside the loop, so a brain disabled by an earlier one's update is skipped.
        if (!brain || brain->IsManual() || !brain->IsActiveAndEnabled()) continue;
        brain->ManualUpdate();
    }
}

}  // namespace engine
