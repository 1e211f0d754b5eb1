// The saved record of an unlockable shop item.
#pragma once

#include "engine/core/Reflection.h"

namespace game {

class UnlockableItemSaveData : public engine::Reflectable {
  public:
    SS_CLASS(UnlockableItemSaveData, engine::Reflectable)
    SS_FIELDS(IsUnlocked, IsRewardEarned)

    bool IsUnlocked = false;
    bool IsRewardEarned = false;
};

}  // namespace game
