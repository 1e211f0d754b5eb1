// A quest definition: a tracked variable to move by a target amount, optionally within a lifetime,
// and the reward paid when the player collects it.
//
// Index
//   ICompleteType   GetScore (gained or spent since the quest began), MaxScore (best value reached)
//   ILifeTime       Infinity, CountedLifeTime (RealTime: local time, ages while the game is closed;
//                   InGameTime: only time with the game running)
//   Quest           the configuration asset; its asset name is how saved records find it again
//
// A target or a counted lifetime of 0 is refused at load (file and field): progress is a division
// by them. Elapsed time never goes below 0, so a clock set back never ends a quest.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/WallClock.h"
#include "game/meta/Currency.h"
#include "game/persistence/TrackingVariable.h"
#include "game/persistence/VariableData.h"

namespace game {

class ICompleteType : public engine::Reflectable {
  public:
    SS_CLASS(ICompleteType, engine::Reflectable)
    SS_FIELDS()
    virtual float TargetScore() const = 0;
    virtual float StartValue(const VariableData& startData, const VariableData& currentData) const = 0;
    virtual float Value(const VariableData& startData, const VariableData& currentData) const = 0;
    virtual float Progress(const VariableData& startData, const VariableData& currentData) const {
        return Value(startData, currentData) / TargetScore();
    }
    // A target that is 0, negative or not finite fails the load.
    virtual void CheckValues(const AssetPlace& at) const;
};

class GetScore : public ICompleteType {
  public:
    SS_CLASS(GetScore, ICompleteType)
    SS_FIELDS(IsPositiveOrNegative, _targetScore)
    bool IsPositiveOrNegative = true;  // true: what was gained; false: what was spent
    float _targetScore = 1;

    float TargetScore() const override { return _targetScore; }
    float StartValue(const VariableData&, const VariableData&) const override { return 0; }
    float Value(const VariableData& startData, const VariableData& currentData) const override;
};

class MaxScore : public ICompleteType {
  public:
    SS_CLASS(MaxScore, ICompleteType)
    SS_FIELDS(_targetScore, _isAttachedToStartScore)
    float _targetScore = 1;
    bool _isAttachedToStartScore = false;

    float TargetScore() const override { return _targetScore; }
    float StartValue(const VariableData& startData, const VariableData& currentData) const override;
    float Value(const VariableData& startData, const VariableData& currentData) const override;
};

class ILifeTime : public engine::Reflectable {
  public:
    SS_CLASS(ILifeTime, engine::Reflectable)
    SS_FIELDS()
    // 1 or more: the lifetime has run out.
    virtual float Progress() const = 0;
    virtual void CheckValues(const AssetPlace& at) const { (void)at; }
};

class Infinity : public ILifeTime {
  public:
    SS_CLASS(Infinity, ILifeTime)
    SS_FIELDS()
    float Progress() const override { return 0; }
};

class CountedLifeTime : public ILifeTime {
  public:
    SS_CLASS(CountedLifeTime, ILifeTime)
    SS_FIELDS(Seconds)
    using Ticks = engine::WallClock::Ticks;

    // 1 … 4294967295 (an unsigned 32-bit count), checked at load.
    int64_t Seconds = 86400;
    Ticks StartTicks = 0;
    Ticks CurrentTicks = 0;

    // Counted in 64 bits: 2^32 s is 4.3e16 ticks.
    Ticks SecondsInTicks() const { return Seconds * engine::WallClock::kTicksPerSecond; }
    // 0 when the clock stands before the start (set back).
    Ticks ElapsedTicks() const { return CurrentTicks > StartTicks ? CurrentTicks - StartTicks : 0; }
    Ticks RemainingTicks() const { return SecondsInTicks() - ElapsedTicks(); }
    float Progress() const override {
        const Ticks span = SecondsInTicks();
        return span > 0 ? static_cast<float>(static_cast<double>(ElapsedTicks()) / static_cast<double>(span))
                        : 1.0f;
    }
    virtual Ticks InitStartTime() = 0;
    virtual void Tick(float dt) = 0;
    void CheckValues(const AssetPlace& at) const override;
};

class RealTime : public CountedLifeTime {
  public:
    SS_CLASS(RealTime, CountedLifeTime)
    SS_FIELDS()
    Ticks InitStartTime() override { return engine::WallClock::Now(); }
    void Tick(float) override { CurrentTicks = engine::WallClock::Now(); }
};

class InGameTime : public CountedLifeTime {
  public:
    SS_CLASS(InGameTime, CountedLifeTime)
    SS_FIELDS()
    float _time = 0;  // the fraction of a second not yet counted
    Ticks InitStartTime() override { return 0; }
    void Tick(float dt) override;
};

class Quest : public engine::DataAsset {
  public:
    SS_CLASS(Quest, engine::DataAsset)
    SS_FIELDS(HeaderName, Description, CompletionType, AttachedVariable, Reward, LifeTime)

    std::string HeaderName;
    std::string Description;
    engine::Poly<ICompleteType> CompletionType;
    TrackingVariable AttachedVariable;
    engine::Poly<IReward> Reward;
    engine::Poly<ILifeTime> LifeTime;

    CountedLifeTime* Counted() const { return dynamic_cast<CountedLifeTime*>(LifeTime.Get()); }
    // No completion type, no variable, no reward, a target or a lifetime of 0: the load fails.
    void OnLoaded() override;
    void CheckValues(const AssetPlace& at) const;
};

void RegisterQuestTypes();

}  // namespace game
