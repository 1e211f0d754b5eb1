// AnalyticsConfig: switches of the tracked variables ("Configs/AnalyticsConfig").
#pragma once

#include "game/core/config/ObjectConfig.h"

namespace game {

class AnalyticsConfig : public ObjectConfig<AnalyticsConfig> {
  public:
    SS_CLASS(AnalyticsConfig, ObjectConfig<AnalyticsConfig>)
    SS_FIELDS(EnableVariableTracking, _isAutoSave)

    bool EnableVariableTracking = true;  // false: the tracker does nothing
    bool IsAutoSave() const { return EnableVariableTracking && _isAutoSave; }

    bool _isAutoSave = true;  // false: changes wait for SaveAllDirty
};

}  // namespace game
