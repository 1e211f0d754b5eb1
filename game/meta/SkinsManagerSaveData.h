// The saved record of the skins: which are opened, progress toward the next, which is selected.
#pragma once

#include <vector>

#include "engine/core/Reflection.h"

namespace game {

class SkinsManagerSaveData : public engine::Reflectable {
  public:
    SS_CLASS(SkinsManagerSaveData, engine::Reflectable)
    SS_FIELDS(OpenedIndexes, NextItemProgress, SelectedIndex)

    std::vector<int> OpenedIndexes;
    float NextItemProgress = 0;
    int SelectedIndex = 0;
};

}  // namespace game
