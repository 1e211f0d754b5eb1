// Level data: the assets the level manager builds levels from, and the extensions that set a
// level's surroundings (background object, fog, sky).
//
// Index
//   ILevelExtensionData   Apply / Clear
//   Background, Fog, Skybox   the three extensions
//   LevelDataBase         AdditionsData (extensions, applied after the level is built)
//   PrefabLevelData       a whole level as one object template (SimpleLevelGenerator)
//   SceneLevelData, RunnerLevelData, LegacyRunnerLevelData   the other data kinds
//   GameElement, LevelElementsData, GameViewParameters, PlayerParameters   runner pieces
#pragma once

#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "game/visual/SkyParameters.h"

namespace game {

class ILevelExtensionData : public engine::Reflectable {
  public:
    SS_CLASS(ILevelExtensionData, engine::Reflectable)
    SS_FIELDS()
    virtual void Apply() = 0;
    virtual void Clear() = 0;
};

class Background : public ILevelExtensionData {
  public:
    SS_CLASS(Background, ILevelExtensionData)
    SS_FIELDS(Prefab)
    engine::Ref<engine::SceneObject> Prefab;
    void Apply() override;
    void Clear() override;

  private:
    engine::Ref<engine::SceneObject> _instance;
};

class Fog : public ILevelExtensionData {
  public:
    SS_CLASS(Fog, ILevelExtensionData)
    SS_FIELDS(IsEnable, Color, StartDistance, EndDistance)
    bool IsEnable = true;
    engine::Color Color{0.8f, 0.87f, 0.93f, 1};
    float StartDistance = 15;
    float EndDistance = 60;
    void Apply() override;
    void Clear() override {}
};

// The camera's sky component is reflected as "Skybox" already, so level files name this extension
// "LevelSkybox".
class Skybox : public ILevelExtensionData {
  public:
    using Self [[maybe_unused]] = Skybox;
    using Super [[maybe_unused]] = ILevelExtensionData;
    static constexpr const char* StaticTypeName() { return "LevelSkybox"; }
    static uint32_t SsHookMask() { return 0; }
    const ::engine::ClassInfo& GetClass() const override { return ::engine::ClassOf<Skybox>(); }
    SS_FIELDS(Material)
    engine::Ref<engine::Material> Material;
    void Apply() override;
    void Clear() override {}
};

class LevelDataBase : public engine::DataAsset {
  public:
    SS_CLASS(LevelDataBase, engine::DataAsset)
    SS_FIELDS(AdditionsData)

    struct AdditionData : public engine::Reflectable {
        SS_CLASS(AdditionData, engine::Reflectable)
        SS_FIELDS(ExtensionData)
        engine::Poly<ILevelExtensionData> ExtensionData;
    };

    std::vector<AdditionData> AdditionsData;

  protected:
    LevelDataBase() = default;
};

class PrefabLevelData : public LevelDataBase {
  public:
    SS_CLASS(PrefabLevelData, LevelDataBase)
    SS_FIELDS(Prefab)
    engine::Ref<engine::SceneObject> Prefab;
};

class SceneLevelData : public LevelDataBase {
  public:
    SS_CLASS(SceneLevelData, LevelDataBase)
    SS_FIELDS(BuildIndex)
    int BuildIndex = 0;
};

class RunnerLevelData : public LevelDataBase {
  public:
    SS_CLASS(RunnerLevelData, LevelDataBase)
    SS_FIELDS()
};

// A piece of a runner course.
class GameElement : public engine::Behaviour {
  public:
    SS_CLASS(GameElement, engine::Behaviour)
    SS_FIELDS(_point, _size, _gizmosColor)
    engine::Transform* Point() const { return _point.Get(); }
    engine::Vector3 Size() const { return _size; }

    engine::Ref<engine::Transform> _point;
    engine::Vector3 _size{10, 20, 10};
    engine::Color _gizmosColor{0, 1, 0, 1};
};

struct PlayerParameters : public engine::Reflectable {
    SS_CLASS(PlayerParameters, engine::Reflectable)
    SS_FIELDS(godMode)
    bool godMode = false;
};

struct LevelElementsData : public engine::Reflectable {
    SS_CLASS(LevelElementsData, engine::Reflectable)
    SS_FIELDS(randomOrder, startElement, finishElement, gameElements)
    bool randomOrder = true;
    engine::Ref<GameElement> startElement;
    engine::Ref<GameElement> finishElement;
    std::vector<engine::Ref<GameElement>> gameElements;
};

struct GameViewParameters : public engine::Reflectable {
    SS_CLASS(GameViewParameters, engine::Reflectable)
    SS_FIELDS(Sky, Fog)
    SkyParameters Sky;
    FogParameters Fog;
};

class LegacyRunnerLevelData : public LevelDataBase {
  public:
    SS_CLASS(LegacyRunnerLevelData, LevelDataBase)
    SS_FIELDS(distance, player, LevelElements, view)
    float distance = 50;
    PlayerParameters player;
    LevelElementsData LevelElements;
    GameViewParameters view;
};

}  // namespace game
