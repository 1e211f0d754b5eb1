#include "game/persistence/SaveSystem.h"

#include "engine/core/Log.h"

namespace game {

SaveConfig* SaveSystem::SaveConfig() {
    return ObjectConfigBase::GetConfig<class SaveConfig>();
}

ISavingType& SaveSystem::Backend() {
    class SaveConfig* config = SaveConfig();
    if (config && config->SavingBackend) return *config->SavingBackend;
    // An asset without a backend (or a configuration of another type under the name) must not
    // stop the game from saving: fall back to the preference store.
    static PrefsSavingType fallback;
    static bool warned = false;
    if (!warned) {
        SS_LOG_WARN("SaveConfig has no saving backend; saving to the preference store");
        warned = true;
    }
    return fallback;
}

}  // namespace game
