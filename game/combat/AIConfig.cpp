#include "game/combat/AIConfig.h"

#include "engine/core/Resources.h"

namespace game {

void AIConfig::OnLoaded() {
    // No spell is fine (no ranged enemy then); a spell that is there must be able to fire.
    if (!_rangeEnemySpell.Data()) return;
    const auto problems = SpellProblems(_rangeEnemySpell);
    if (problems.empty()) return;
    std::string file = engine::Resources::PathOf(this);
    if (file.empty()) file = "Configs/AIConfig";
    throw engine::AssetError(file, "/_rangeEnemySpell" + problems.front().first, problems.front().second);
}

}  // namespace game
