// TrajectoryBase: what a shooter calls to show, move and hide a trajectory preview.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class TrajectoryBase : public engine::Behaviour {
  public:
    SS_CLASS(TrajectoryBase, engine::Behaviour)
    SS_FIELDS()
    virtual void EnableTrajectory() = 0;
    virtual void UpdateTrajectory(engine::Vector3 targetPos) = 0;
    virtual void DisableTrajectory() = 0;
};

}  // namespace game
