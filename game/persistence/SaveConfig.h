// SaveConfig: which saving backend the save system uses ("Configs/SaveConfig").
#pragma once

#include "engine/core/Reflection.h"
#include "game/core/config/ObjectConfig.h"
#include "game/persistence/ISavingType.h"
#include "game/persistence/PrefsSavingType.h"

namespace game {

class SaveConfig : public ObjectConfig<SaveConfig> {
  public:
    SS_CLASS(SaveConfig, ObjectConfig<SaveConfig>)
    SS_FIELDS(SavingBackend)

    SaveConfig() { SavingBackend.Emplace<PrefsSavingType>(); }

    engine::Poly<ISavingType> SavingBackend;
};

}  // namespace game
