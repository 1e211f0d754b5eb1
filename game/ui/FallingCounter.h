// FallingCounter: shows each new value as a floating text that appears near a spawn point (a random
// offset within the ranges), plays its fade and is removed after _duration seconds.
#pragma once

#include "game/ui/CounterViewBase.h"
#include "game/ui/FallingText.h"

namespace game {

class FallingCounter : public CounterViewBase {
  public:
    struct SpawnParameters : public engine::Reflectable {
        struct Ranges : public engine::Reflectable {
            SS_CLASS(Ranges, engine::Reflectable)
            SS_FIELDS(x, y, z)
            engine::Vector2 x{-1.5f, 1.5f};
            engine::Vector2 y{0.0f, 0.5f};
            engine::Vector2 z{-1.5f, 1.5f};
        };
        SS_CLASS(SpawnParameters, engine::Reflectable)
        SS_FIELDS(prefab, spawnPoint, ranges)
        engine::Ref<FallingText> prefab;
        engine::Ref<engine::Transform> spawnPoint;
        Ranges ranges;
    };
    struct OptionalSettings : public engine::Reflectable {
        SS_CLASS(OptionalSettings, engine::Reflectable)
        SS_FIELDS(color)
        engine::Color color = engine::Color::White();
    };

    SS_CLASS(FallingCounter, CounterViewBase)
    SS_FIELDS(_duration, _spawn, _optional)

    SpawnParameters& Spawn() { return _spawn; }
    OptionalSettings& Optional() { return _optional; }
    void SetDuration(float d) { _duration = d; }
    FallingText* LastSpawned() const { return _last.Get(); }

    void UpdateValue(int value) override;
    void UpdateValueInstantly(int) override {}

  private:
    float _duration = 0.7f;
    SpawnParameters _spawn;
    OptionalSettings _optional;
    engine::Ref<FallingText> _last;
};

}  // namespace game
