/*
 * Inspects a level's object tree without building it and returns readable problems: too many
 * enemies, too many props, or routes that report a stall. The checks are independent, so one call
 * can return several lines. The overload for level data only unwraps a prefab level's template and
 * passes it on.
 */
#include "game/flow/LevelLimits.h"

#include "engine/core/SceneObject.h"
#include "game/combat/Enemy.h"
#include "game/flow/LevelData.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/entities/SuctionPropsSpawner.h"
#include "game/movement/PathProviders.h"

namespace game {

namespace {
// Walks up the parents and prepends each name, leaving the root out: a Route under Segment gives
// "Segment/Route". For the root itself the result is its own name.
std::string PathName(const engine::SceneObject* o, const engine::SceneObject* root) {
    std::string out;
    for (; o && o != root; o = o->Parent()) out = o->Name() + (out.empty() ? "" : "/" + out);
    return out.empty() ? root->Name() : out;
}
}  // namespace

std::vector<std::string> LevelLimits::Problems(const engine::SceneObject* root) {
    std::vector<std::string> out;
    if (!root) return out;
    std::vector<Enemy*> enemies;
    root->GetComponentsInChildren(enemies, true);
    if (enemies.size() > kMaxEnemies)
        out.push_back("it holds " + std::to_string(enemies.size()) + " enemies; at most " +
                      std::to_string(kMaxEnemies) + " are allowed");
    std::vector<SpawnPoint*> points;
    root->GetComponentsInChildren(points, true);
    std::vector<SuctionEntityBase*> entities;
    root->GetComponentsInChildren(entities, true);
    // One entity is taken off per enemy, so enemies do not use up the prop limit: 10 points, 50
    // entities and 30 enemies count as 30. The min keeps the unsigned subtraction from wrapping
    // when there are more enemies than entities.
    const size_t props = points.size() + entities.size() - std::min(entities.size(), enemies.size());
    if (props > kMaxProps)
        out.push_back("it holds " + std::to_string(props) + " props and spawn points; at most " +
                      std::to_string(kMaxProps) + " are allowed");
    std::vector<SmoothPathRouter*> routes;
    root->GetComponentsInChildren(routes, true);
    for (const SmoothPathRouter* r : routes)
        if (std::string why = r->StallProblem(); !why.empty())
            out.push_back(PathName(r->GetSceneObject(), root) + " SmoothPathRouter: " + why);
    return out;
}

std::vector<std::string> LevelLimits::Problems(const LevelDataBase* level) {
    const auto* prefab = dynamic_cast<const PrefabLevelData*>(level);
    return prefab ? Problems(prefab->Prefab.Get()) : std::vector<std::string>{};
}

}  // namespace game
