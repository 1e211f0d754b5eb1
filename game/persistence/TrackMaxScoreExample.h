// TrackMaxScoreExample: a sample of feeding a tracked variable from a component's own event.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class TrackMaxScoreExample : public engine::MonoBehaviour {
public:
    SS_CLASS(TrackMaxScoreExample, engine::MonoBehaviour)
    SS_FIELDS()
    SS_METHODS(UpdateValue, SaveValue)

    engine::Event<int> ScoreChanged;
    int Score() const { return _score; }
    void SetScore(int value) {
        _score = value;
        ScoreChanged.Invoke(value);
    }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void UpdateValue() { SetScore(Score()); }
    void SaveValue();

private:
    int _score = 0;
};

}  // namespace game
