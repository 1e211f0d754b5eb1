/*
 * Makes the saving backend, the save and analytics configs and the variable-tracking types known
 * to the engine's reflection, with one RegisterType call for each type; a type left out of this
 * list is not registered by this function.
 */
#include "game/persistence/PersistenceModule.h"

#include "engine/core/Reflection.h"
#include "game/persistence/AnalyticsConfig.h"
#include "game/persistence/PrefsSavingType.h"
#include "game/persistence/SaveConfig.h"
#include "game/persistence/TrackMaxScoreExample.h"
#include "game/persistence/TrackVariableVisual.h"
#include "game/persistence/TrackingVariable.h"
#include "game/persistence/VariableData.h"

namespace game {

void RegisterPersistenceTypes() {
    engine::RegisterType<PrefsSavingType>();
    engine::RegisterType<SaveConfig>();
    engine::RegisterType<AnalyticsConfig>();
    engine::RegisterType<VariableData>();
    engine::RegisterType<TrackingVariable>();
    engine::RegisterType<TrackMaxScoreExample>();
    engine::RegisterType<TrackVariableVisual>();
}

}  // namespace game
