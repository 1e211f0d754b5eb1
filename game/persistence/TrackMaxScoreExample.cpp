/*
 * Ties a component's score to VariableTracker while it is enabled: WhenEnabled hands over the
 * current score and the ScoreChanged event, and WhenDisabled ends the tracking under the same key.
 */
#include "game/persistence/TrackMaxScoreExample.h"

#include "engine/core/Log.h"
#include "game/persistence/AnalyticsExtensions.h"
#include "game/persistence/VariableTracker.h"

namespace game {

namespace {
std::string ScoreKey() {
    return AnalyticsExtensions::GetMemberKey<TrackMaxScoreExample>("Score");
}
}  // namespace

void TrackMaxScoreExample::WhenEnabled() {
    // StartTrack throws if this key is already tracked.
    VariableTracker::StartTrack(ScoreKey(), _score, ScoreChanged);
}
void TrackMaxScoreExample::WhenDisabled() {
    VariableTracker::EndTrack(ScoreKey());
}
void TrackMaxScoreExample::AtFirstFrame() {
    SS_LOG_INFO("{}", ScoreKey());
}
void TrackMaxScoreExample::SaveValue() {
    VariableTracker::SaveAllDirty();
}

}  // namespace game
