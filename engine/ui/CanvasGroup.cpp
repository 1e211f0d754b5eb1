/*
 * Folds the enabled groups on an object and its ancestors into one State, walking upwards from the
 * object.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/CachedCast.h"

namespace engine {

CanvasGroup::State CanvasGroup::Resolve(const SceneObject* go) {
    State s;
    for (const SceneObject* g = go; g; g = g->Parent()) {
        bool stop = false;
        for (Component* c : g->Components()) {
            auto* cg = CachedCast<CanvasGroup>(c);
            if (!cg || !cg->Enabled() || cg->IsDestroyRequested()) continue;
            s.alpha *= cg->_alpha;
            s.interactable = s.interactable && cg->_interactable;
            s.blocksRaycasts = s.blocksRaycasts && cg->_blocksRaycasts;
            stop = stop || cg->_ignoreParentGroups;
        }
        // Tested after the whole component list, so all groups on this object count: two alphas of
        // 0.5 give 0.25.
        if (stop) break;
    }
    return s;
}

}  // namespace engine
