// A level as a chain of segments: the player starts at the first segment's path, each segment's
// enemies start when the player has arrived, a segment whose enemies are all dead sends the
// player on after one second, the last one wins the level, and an empty floor is refilled.
//
// Index
//   LevelSegment        path, next segments, enemies, props spawner; Init, StartSegmentLogic
//   SegmentLevelLogic   Instance, EnemyKills, IsLastSegment, NextStage, StartStageTransition
//   SegmentableLevel    marks a level's first segment for tools
//   WolfKiller          an on-screen kill counter for scene events
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/core/config/ExtendedMonoBehavior.h"
#include "game/core/events/EventDisposal.h"

namespace engine {
class Text;
}

namespace game {

class Enemy;
class IPathProvider;
class PlayerController;
class SuctionPropsSpawner;

class LevelSegment : public engine::Behaviour {
  public:
    SS_CLASS(LevelSegment, engine::Behaviour)
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    IPathProvider* PathProvider() const { return _path.Get(); }
    const std::vector<engine::Ref<LevelSegment>>& NextSegments() const { return _nextSegments; }
    game::SuctionPropsSpawner* SuctionPropsSpawner() const;

    void Init();
    // Puts the enemies of a segment that has not started yet to sleep (see Enemy::Sleep).
    void Sleep();
    void StartSegmentLogic();
    bool IsInitialised() const { return _initialised; }
    int EnemyAlive() const { return _enemyAlive; }
    size_t EnemyCount() const { return _segmentEnemies.size(); }
    // What is wrong with this segment's data (empty when nothing): no enemy, a path that is missing,
    // has no points or is the same object as the previous segment's.
    std::string Problems(const LevelSegment* previous) const;

    engine::Ref<IPathProvider> _path;
    std::vector<engine::Ref<LevelSegment>> _nextSegments;
    engine::Ref<engine::Transform> _enemiesContainer;
    engine::Ref<game::SuctionPropsSpawner> _suctionPropsSpawner;

  protected:
    void EachFrame() override;
    void WhenDestroyed() override;

  private:
    void OnEnemyDead(Enemy* enemy);
    void OnDestroyEnemy(Enemy* enemy);
    void Leave(const Enemy* enemy);
    std::vector<engine::Ref<Enemy>> _segmentEnemies;
    std::vector<engine::Ref<Enemy>> _living;  // still counted: on the field, neither dead nor gone
    int _enemyAlive = 0;
    bool _done = false;
    EventDisposal _dispose;
    bool _initialised = false;
};

class SegmentLevelLogic : public ExtendedMonoBehavior {
  public:
    SS_CLASS(SegmentLevelLogic, ExtendedMonoBehavior)
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    static SegmentLevelLogic* Instance() { return _instance.Get(); }
    static inline int EnemyKills = 0;
    static constexpr float kTransitionDelay = 1.0f;

    bool IsLastSegment() const;
    LevelSegment* CurrentSegment() const { return _currentSegment.Get(); }
    LevelSegment* StartSegment() const { return _startSegment.Get(); }
    PlayerController* Controller() const { return _playerController.Get(); }
    // Number of segments reachable from the start segment (following the first next segment).
    int SegmentCount() const;

    void NextStage();
    void StartStageTransition();
    void CheckSpawnAdditionalItems();
    void StartSegmentLogic();

    engine::Ref<LevelSegment> _startSegment;
    engine::Ref<PlayerController> _playerController;

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;
    void WhenDestroyed() override;

  private:
    void ReportDataProblems() const;
    static inline engine::Ref<SegmentLevelLogic> _instance;
    EventDisposal _disposal;
    engine::Ref<LevelSegment> _currentSegment;
};

class SegmentableLevel : public engine::Behaviour {
  public:
    SS_CLASS(SegmentableLevel, engine::Behaviour)
    SS_FIELDS(_startSegment)
    LevelSegment* StartSegment() const { return _startSegment.Get(); }
    engine::Ref<LevelSegment> _startSegment;
};

class WolfKiller : public engine::Behaviour {
  public:
    SS_CLASS(WolfKiller, engine::Behaviour)
    static void ReflectFields(engine::ClassBuilder<Self>& b);
    SS_METHODS(KillWolf)
    void KillWolf();
    int Kills() const { return _wolfsKills; }

    engine::Ref<engine::Text> _KillBar;
    int _wolfsKills = 0;

  protected:
    void AtFirstFrame() override;
};

}  // namespace game
