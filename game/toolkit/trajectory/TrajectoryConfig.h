// TrajectoryConfig: the settings of trajectory previews (configuration asset
// "Configs/TrajectoryConfig").
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/SceneObject.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

// Holds the tunable numbers and prefabs that the trajectory preview reads through plain getters.
// The display takes its marker count and impact prefab from here when it builds its markers, and
// the spacing and size curve each time it lays them out. The movement tolerance is read on each
// forwarded update. The setters replace values in code and check none of them.
class TrajectoryConfig : public ObjectConfig<TrajectoryConfig> {
  public:
    SS_CLASS(TrajectoryConfig, ObjectConfig<TrajectoryConfig>)
    SS_FIELDS(_playerPrefab, _enemyPrefab, _objectsCount, _startCalculateToleraste,
              _trajectorySimulationToleraste, _simulationFramesCount, _emitBallEachSimulationStep,
              _sizeByDistance, _targetYWorldPos, _targetCalculationToleraste, _rigballCollisionPrefab)

    engine::SceneObject* PlayerPrefab() const { return _playerPrefab.Get(); }
    engine::SceneObject* EnemyPrefab() const { return _enemyPrefab.Get(); }
    int ObjectsCount() const { return _objectsCount; }
    float StartCalculateToleraste() const { return _startCalculateToleraste; }
    float TrajectorySimulationToleraste() const { return _trajectorySimulationToleraste; }
    int SimulationFramesCount() const { return _simulationFramesCount; }
    int EmitBallEachSimulationStep() const { return _emitBallEachSimulationStep; }
    const engine::AnimationCurve& SizeByDistance() const { return _sizeByDistance; }
    float TargetYWorldPos() const { return _targetYWorldPos; }
    float TargetCalculationToleraste() const { return _targetCalculationToleraste; }
    engine::SceneObject* RigballCollisionPrefab() const { return _rigballCollisionPrefab.Get(); }

    // For tools and tests that build a configuration in code.
    void Set(int objectsCount, float step, int frames, int emitEach) {
        // Zero is tolerated by the display: no count means no path markers, and an emit step below
        // one is treated as one. A display that already has its markers keeps their number until
        // it is disabled and enabled again.
        _objectsCount = objectsCount;
        _trajectorySimulationToleraste = step;
        _simulationFramesCount = frames;
        _emitBallEachSimulationStep = emitEach;
    }
    void SetSizeByDistance(engine::AnimationCurve c) { _sizeByDistance = std::move(c); }
    void SetStartCalculateToleraste(float t) { _startCalculateToleraste = t; }
    // Read only while markers are being created, so a display that is already enabled keeps its
    // current impact marker.
    void SetRigballCollisionPrefab(engine::SceneObject* g) { _rigballCollisionPrefab = g; }

  private:
    engine::Ref<engine::SceneObject> _playerPrefab;
    engine::Ref<engine::SceneObject> _enemyPrefab;
    int _objectsCount = 10;
    // A distance in world units; a target that moved exactly this far still counts as unmoved.
    float _startCalculateToleraste = 0.1f;
    float _trajectorySimulationToleraste = 0.02f;
    int _simulationFramesCount = 100;
    // With 5, markers stand on points 0, 5, 10 and so on, so 10 markers reach point 45 at most.
    int _emitBallEachSimulationStep = 5;
    engine::AnimationCurve _sizeByDistance = engine::AnimationCurve::Linear(0, 1, 1, 0.5f);
    float _targetYWorldPos = 0;
    float _targetCalculationToleraste = 1;
    engine::Ref<engine::SceneObject> _rigballCollisionPrefab;
};

}  // namespace game
