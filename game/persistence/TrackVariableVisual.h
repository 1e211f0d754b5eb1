// TrackVariableVisual: a sample label that shows a tracked variable and follows its changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/persistence/TrackingVariable.h"

namespace engine {
class Text;
}

namespace game {

class TrackVariableVisual : public engine::MonoBehaviour {
public:
    SS_CLASS(TrackVariableVisual, engine::MonoBehaviour)
    SS_FIELDS(_trackingVariable)

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    TrackingVariable _trackingVariable;

private:
    void OnDataChange(const VariableData& data);
    void Show(const VariableData& data);
    engine::Ref<engine::Text> _text;
};

}  // namespace game
