// EmojyConfig: the emoji cloud's sprites. Nothing in the game reads it yet; the asset is kept so
// designers can fill it and the developer console lists it.
#pragma once

#include <vector>

#include "game/core/config/ObjectConfig.h"

namespace game {

class EmojyConfig : public ObjectConfig<EmojyConfig> {
  public:
    SS_CLASS(EmojyConfig, ObjectConfig<EmojyConfig>)
    SS_FIELDS(stackSize, popup, stepThree, stepFour, returnPillow)

    int stackSize = 0;
    // Sprite assets (textures), by path.
    std::vector<engine::Ref<engine::Object>> popup;
    std::vector<engine::Ref<engine::Object>> stepThree;
    std::vector<engine::Ref<engine::Object>> stepFour;
    std::vector<engine::Ref<engine::Object>> returnPillow;
};

}  // namespace game
