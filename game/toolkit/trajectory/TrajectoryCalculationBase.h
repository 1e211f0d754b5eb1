// Trajectory predictors: the shared result format and the base of the mathematical and the
// physical predictor.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "game/toolkit/trajectory/TrajectoryConfig.h"

namespace game {

class TrajectoryCalculationBase {
  public:
    struct Result {
        std::vector<engine::Vector3> Points;  // SimulationFramesCount long, reused
        std::optional<engine::Vector3> FirstCollisionPoint;
        std::optional<int> SecondCollisionPointIndex;
    };

    // Uses TrajectoryConfig::Instance() (a missing asset throws ConfigError).
    TrajectoryCalculationBase();
    explicit TrajectoryCalculationBase(TrajectoryConfig* config);
    virtual ~TrajectoryCalculationBase() = default;

    virtual void UpdateTrajectory(engine::SceneObject* prefab, engine::Vector3 origin, engine::Vector3 speed,
                                  engine::Vector3 angularVelocity) = 0;
    const Result& ShowTrajectory(engine::SceneObject* prefab, engine::Vector3 origin, engine::Vector3 speed,
                                 engine::Vector3 angularVelocity) {
        UpdateTrajectory(prefab, origin, speed, angularVelocity);
        return _result;
    }
    const Result& GetResult() const { return _result; }
    TrajectoryConfig* Config() const { return _config.Get(); }

  protected:
    engine::Ref<TrajectoryConfig> _config;
    Result _result;
};

// Integrates gravity in fixed steps and bounces off solid colliders.
class MathCalculation : public TrajectoryCalculationBase {
  public:
    using TrajectoryCalculationBase::TrajectoryCalculationBase;
    void UpdateTrajectory(engine::SceneObject* prefab, engine::Vector3 origin, engine::Vector3 speed,
                          engine::Vector3 angularVelocity) override;
};

// Runs the physics engine on a copy of the thrown body while the registered scene bodies are
// frozen, then puts them back exactly as they were.
class PhysicCalculation : public TrajectoryCalculationBase {
  public:
    using TrajectoryCalculationBase::TrajectoryCalculationBase;
    void UpdateTrajectory(engine::SceneObject* prefab, engine::Vector3 origin, engine::Vector3 speed,
                          engine::Vector3 angularVelocity) override;
};

}  // namespace game
