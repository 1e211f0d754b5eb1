#include "game/persistence/TrackMaxScoreExample.h"

#include "engine/core/Log.h"
#include "game/persistence/AnalyticsExtensions.h"
#include "game/persistence/VariableTracker.h"

namespace game {

namespace {
std::string ScoreKey() { return AnalyticsExtensions::GetMemberKey<TrackMaxScoreExample>("Score"); }
}  // namespace

void TrackMaxScoreExample::OnEnable() { VariableTracker::StartTrack(ScoreKey(), _score, ScoreChanged); }
void TrackMaxScoreExample::OnDisable() { VariableTracker::EndTrack(ScoreKey()); }
void TrackMaxScoreExample::Start() { SS_LOG_INFO("{}", ScoreKey()); }
void TrackMaxScoreExample::SaveValue() { VariableTracker::SaveAllDirty(); }

}  // namespace game
