// TrackMaxScoreExample: a sample of feeding a tracked variable from a component's own event.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class TrackMaxScoreExample : public engine::Behaviour {
  public:
    SS_CLASS(TrackMaxScoreExample, engine::Behaviour)
    SS_FIELDS()
    SS_METHODS(UpdateValue, SaveValue)

    engine::Event<int> ScoreChanged;
    int Score() const { return _score; }
    void SetScore(int value) {
        _score = value;
        ScoreChanged.Invoke(value);
    }

    void WhenEnabled() override;
    void WhenDisabled() override;
    void AtFirstFrame() override;
    void UpdateValue() { SetScore(Score()); }
    void SaveValue();

  private:
    int _score = 0;
};

}  // namespace game
