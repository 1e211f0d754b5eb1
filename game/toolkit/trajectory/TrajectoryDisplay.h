// TrajectoryDisplay: a row of markers along the predicted flight of `_bulletPrefab` thrown from
// this object with `_velocity`, and a marker at the predicted impact point.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/toolkit/trajectory/TrajectoryBase.h"
#include "game/toolkit/trajectory/TrajectoryCalculationBase.h"

namespace game {

class TrajectoryDisplay : public TrajectoryBase {
  public:
    SS_CLASS(TrajectoryDisplay, TrajectoryBase)
    SS_FIELDS(_bulletPrefab, _target, _velocity, _angularVelocity, UsePhysicMode)
    SS_METHODS(ShowPreview)

    TrajectoryDisplay();
    ~TrajectoryDisplay() override;

    bool UsePhysicMode = false;

    void EnableTrajectory() override;
    // Predicts from this object's position (the target position is not used) and lays the
    // markers out on the result: one every few steps up to the second bounce, the others hidden,
    // and the impact marker on the first bounce.
    void UpdateTrajectory(engine::Vector3 targetPos) override;
    void DisableTrajectory() override;
    // Shows and refreshes the preview from where this object stands: a reaction list can call it.
    void ShowPreview() {
        EnableTrajectory();
        UpdateTrajectory(GetTransform()->Position());
    }
    // Places marker i on the gravity parabola from `origin` along `direction`.
    void UpdateTrajectoryBalls(engine::Vector3 origin, engine::Vector3 direction);

    void SetBulletPrefab(engine::SceneObject* g) { _bulletPrefab = g; }
    void SetTarget(engine::SceneObject* g) { _target = g; }
    void SetVelocity(engine::Vector3 v) { _velocity = v; }
    // Uses this configuration instead of the asset (tools and tests); call before activation.
    void SetConfig(TrajectoryConfig* c) { _config = c; }
    const std::vector<engine::Ref<engine::SceneObject>>& Markers() const { return _instances; }
    engine::SceneObject* ImpactMarker() const { return _rigballTargetInstance.Get(); }
    const TrajectoryCalculationBase* Predictor(bool physical) const;

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    void CreateMarkers();
    void DestroyMarkers();
    void LayOut(const TrajectoryCalculationBase::Result& r);

    engine::Ref<engine::SceneObject> _bulletPrefab;
    engine::Ref<engine::SceneObject> _target;
    engine::Vector3 _velocity{0};
    engine::Vector3 _angularVelocity{0};
    engine::Ref<TrajectoryConfig> _config;
    std::vector<engine::Ref<engine::SceneObject>> _instances;
    engine::Ref<engine::SceneObject> _rigballTargetInstance;
    std::unique_ptr<MathCalculation> _math;
    std::unique_ptr<PhysicCalculation> _physic;
    engine::Vector3 _origin{0};
};

// Forwards to another trajectory, recalculating only when the target moved far enough.
class TrajectoryCallOptimazed : public TrajectoryBase {
  public:
    SS_CLASS(TrajectoryCallOptimazed, TrajectoryBase)
    SS_FIELDS(_attachedTrajectory)

    void EnableTrajectory() override;
    void UpdateTrajectory(engine::Vector3 targetPos) override;
    void DisableTrajectory() override;
    void SetAttached(TrajectoryBase* t) { _attachedTrajectory = t; }
    void SetConfig(TrajectoryConfig* c) { _config = c; }

    void WhenCreated() override;

  private:
    engine::Ref<TrajectoryBase> _attachedTrajectory;
    engine::Ref<TrajectoryConfig> _config;
    engine::Vector3 _xLastPos{0};
    engine::Vector3 _xyLastPos{0};
};

}  // namespace game
