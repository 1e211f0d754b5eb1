// TrackVariableVisual: a sample label that shows a tracked variable and follows its changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/persistence/TrackingVariable.h"

namespace engine {
class Text;
}

namespace game {

class TrackVariableVisual : public engine::Behaviour {
  public:
    SS_CLASS(TrackVariableVisual, engine::Behaviour)
    SS_FIELDS(_trackingVariable)

    void WhenCreated() override;
    void AtFirstFrame() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

    TrackingVariable _trackingVariable;

  private:
    void OnDataChange(const VariableData& data);
    void Show(const VariableData& data);
    engine::Ref<engine::Text> _text;
};

}  // namespace game
