/*
 * Shows one tracked variable in the Text component of the same scene object. AtFirstFrame fills
 * the label from the record VariableTracker holds or has saved; while the component is enabled,
 * DataChange delivers later records to OnDataChange.
 */
#include "game/persistence/TrackVariableVisual.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/persistence/VariableTracker.h"

namespace game {

void TrackVariableVisual::WhenCreated() {
    _text.Reset(GetSceneObject()->GetComponent<engine::Text>());
}

void TrackVariableVisual::AtFirstFrame() {
    VariableData data;
    if (VariableTracker::TryGetData(_trackingVariable.Key, data))
        Show(data);
    else
        SS_LOG_INFO("data not found!");
}

void TrackVariableVisual::WhenEnabled() {
    VariableTracker::DataChange.Add(this, &TrackVariableVisual::OnDataChange);
}
void TrackVariableVisual::WhenDisabled() {
    VariableTracker::DataChange.Remove(this, &TrackVariableVisual::OnDataChange);
}

void TrackVariableVisual::OnDataChange(const VariableData& data) {
    // DataChange is raised for every variable that changes, so records of other keys are dropped
    // here.
    if (data.Key == _trackingVariable.Key) Show(data);
}

void TrackVariableVisual::Show(const VariableData& data) {
    // Without a Text component there is nothing to write to.
    if (engine::Text* text = _text.Get())
        text->SetText(fmt::format("current:{0} \nmax:{1} \nall sum:{2}", data.CurrentIntValue,
                                  data.MaxIntValue, data.AddIntValue));
}

}  // namespace game
