// Level generators: build a level from its data. Every generator of the level manager receives
// every level, so the list may hold only generators for the data type the levels use.
//
// Index
//   LevelGeneratorBase           Generate(data), CleanUp()
//   LevelGenerator<T>            checks the data type, builds (OnGenerated), then swaps the extensions
//   SimpleLevelGenerator         instantiates a PrefabLevelData's template
//   RunnerLevelGenerator         nothing to build
//   LegacyRunnerLevelGenerator   a straight course of runner pieces along +z
#pragma once

#include <stdexcept>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/events/EventDisposal.h"
#include "game/flow/LevelData.h"

namespace game {

class Player;

class LevelTypeError : public std::runtime_error {
  public:
    LevelTypeError() : std::runtime_error("этот уровень имеет другой тип") {}
};

class LevelGeneratorBase : public engine::Behaviour {
  public:
    SS_CLASS(LevelGeneratorBase, engine::Behaviour)
    SS_FIELDS()
    virtual void Generate(LevelDataBase* data) = 0;
    virtual void CleanUp() = 0;
};

template <class T>
class LevelGenerator : public LevelGeneratorBase {
  public:
    SS_CLASS(LevelGenerator, LevelGeneratorBase)
    SS_FIELDS()

    void Generate(LevelDataBase* data) override {
        T* typed = dynamic_cast<T*>(data);
        if (!typed) throw LevelTypeError();
        OnGenerated(typed);
        // The previous level's additions go first, so a new background never meets the old one.
        if (LevelDataBase* previous = _datas.Get())
            for (auto& a : previous->AdditionsData)
                if (a.ExtensionData) a.ExtensionData->Clear();
        _datas.Reset(data);
        for (auto& a : data->AdditionsData)
            if (a.ExtensionData) a.ExtensionData->Apply();
    }
    void CleanUp() override { OnCleanUp(); }

  protected:
    virtual void OnGenerated(T* data) = 0;
    virtual void OnCleanUp() = 0;

  private:
    engine::Ref<LevelDataBase> _datas;  // the level whose additions are applied
};

class SimpleLevelGenerator : public LevelGenerator<PrefabLevelData> {
  public:
    SS_CLASS(SimpleLevelGenerator, LevelGenerator<PrefabLevelData>)
    SS_FIELDS()
    engine::SceneObject* Level() const { return _level.Get(); }

  protected:
    void OnGenerated(PrefabLevelData* data) override;
    void OnCleanUp() override;

  private:
    engine::Ref<engine::SceneObject> _level;
};

class RunnerLevelGenerator : public LevelGenerator<RunnerLevelData> {
  public:
    SS_CLASS(RunnerLevelGenerator, LevelGenerator<RunnerLevelData>)
    SS_FIELDS()

  protected:
    void OnGenerated(RunnerLevelData*) override {}
    void OnCleanUp() override {}
};

class LegacyRunnerLevelGenerator : public LevelGenerator<LegacyRunnerLevelData> {
  public:
    SS_CLASS(LegacyRunnerLevelGenerator, LevelGenerator<LegacyRunnerLevelData>)
    SS_FIELDS(_root, _createDistance, _destroyDistance, _step, FinishPoint, _data, e_data)

    engine::Ref<engine::Transform> _root;
    float _createDistance = 50;
    float _destroyDistance = 50;
    float _step = 10;
    engine::Ref<engine::Transform> FinishPoint;
    engine::Ref<LegacyRunnerLevelData> _data;
    LevelElementsData e_data;

    void Initialize(LegacyRunnerLevelData* data);
    GameElement* CreateElement(GameElement* piece, engine::Vector3 position);
    GameElement* GetNextElement(int index);
    void GenerateCourse();
    void UpdateInfinity();
    void ClearLevel();
    float PlayerPosition() const;
    const std::vector<engine::Ref<GameElement>>& ObjectsInGame() const { return _objectsInGame; }

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;
    void OnGenerated(LegacyRunnerLevelData*) override {}
    void OnCleanUp() override {}

  private:
    void SetPlayer(Player* player);
    void SetFinishPoint(engine::Transform* point);
    std::vector<engine::Ref<GameElement>> _objectsInGame;
    engine::Ref<Player> _player;
    EventDisposal _disposal;
};

}  // namespace game
