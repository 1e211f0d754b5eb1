/*
 * Walks the direct children of the current segment's enemy container and passes the living, active
 * ones to the fading controller: Enable for the first, AddTarget for the rest.
 */
#include "game/gameplay/camera/SegmentFadeTargets.h"

#include "engine/core/SceneObject.h"
#include "game/combat/Enemy.h"
#include "game/gameplay/level/SegmentLevelLogic.h"

namespace game {

void SegmentFadeTargets::Refresh() {
    FadeableController* c = _controller.Get();
    if (!c) return;
    SegmentLevelLogic* logic = SegmentLevelLogic::Instance();
    LevelSegment* seg = logic ? logic->CurrentSegment() : nullptr;
    engine::Transform* container = seg ? seg->_enemiesContainer.Get() : nullptr;
    bool any = false;
    if (container) {
        for (engine::Transform* child : container->Children()) {
            Enemy* e = child->GetSceneObject()->GetComponent<Enemy>();
            if (!e || !e->IsAlive() || !child->GetSceneObject()->ActiveInHierarchy()) continue;
            if (!any)
                c->Enable(child);
            else
                c->AddTarget(child);
            any = true;
        }
    }
    // Also reached with no level logic, segment or container; the count check skips Disable when
    // no targets are left to drop.
    if (!any && c->TargetCount() > 0) c->Disable();
}

}  // namespace game
