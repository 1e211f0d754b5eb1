// LevelManager: which level is played, building it through the level generators, and the saved
// progress.
//
// Index
//   LevelsConfig         the tutorial and the main levels (entries that fail to load are kept empty)
//   LevelIndex           saved progress ("LevelIndex"); wraps back to the first main level
//   LastOpenedLevelIndex saved count of unlocked levels ("RealLevelIndex"); never wraps
//   CurrentLevelIndex, CurrentLevelData   the level on screen in this run
//   LevelAt(i)           the level index space: tutorials first, then the main levels repeating
//   Restart / UnlockNextLevel / NextLevel / LoadNextLevel / LoadPreviewLevel
//   LoadLevel(index | name), RestartLevel, PrintAllLevels   developer operations
//   LevelLoaded, LevelIndexChanged, LastOpenedLevelIndexChanged
//
// Bad data never stops the game: an empty or missing entry, an empty main list or a negative
// saved index is logged and the first level is built instead; nothing is written for it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/core/config/ObjectConfig.h"
#include "game/core/events/LevelEvents.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelGenerators.h"

namespace game {

// A level entry of the configuration: the path of a level data asset, loaded when the level is
// first asked for (a level's prefab is the bulk of the game's data; the start needs one of them). A
// missing or broken level reads as empty (logged once, naming the entry) instead of failing the
// whole list.
struct LevelRef {
    std::string path;
    std::string where;  // the configuration file and the entry's JSON pointer, for the error
    LevelDataBase* Get() const;

  private:
    mutable engine::Ref<LevelDataBase> _level;
    mutable uint64_t _triedIn = 0;  // the resources generation of the last failed load
};

}  // namespace game

// JSON of a level entry: the level data asset's path (or null).
template <>
struct engine::TypeTraits<game::LevelRef> {
    static engine::TypeDesc Make();
};

namespace game {

class LevelsConfig : public ObjectConfig<LevelsConfig> {
  public:
    SS_CLASS(LevelsConfig, ObjectConfig<LevelsConfig>)
    SS_FIELDS(Tutorial, Main)
    std::vector<LevelRef> Tutorial;
    std::vector<LevelRef> Main;
};

class LevelManager : public engine::Behaviour {
  public:
    SS_CLASS(LevelManager, engine::Behaviour)
    SS_FIELDS(Generators)
    SS_METHOD_LIST(b.template Method<&Self::DevNextLevel>("NextLevel");
                   b.template Method<&Self::DevPreviewLevel>("PreviewLevel");
                   b.template Method<&Self::LoadLevelByIndex>("LoadLevel");
                   b.template Method<&Self::LoadLevelByName>("LoadLevelByName");
                   b.template Method<&Self::RestartLevel>("RestartLevel");
                   b.template Method<&Self::PrintAllLevels>("PrintAllLevels");)

    static constexpr const char* PASSED_LEVELS_KEY = "Level Passed";
    static constexpr const char* LevelIndexKey = "LevelIndex";
    static constexpr const char* RealLevelIndexKey = "RealLevelIndex";

    std::vector<engine::Ref<LevelGeneratorBase>> Generators;

    // The level lists, or null (logged) when Configs/LevelsConfig is missing, broken or of another
    // type: the manager then builds nothing rather than failing.
    static LevelsConfig* Config();

    static int LevelIndex();
    static void SetLevelIndex(int value);
    static int LastOpenedLevelIndex();
    static void SetLastOpenedLevelIndex(int value);
    static int CurrentLevelIndex() { return _currentLevelIndex; }
    static LevelDataBase* CurrentLevelData() { return _currentLevelData.Get(); }

    // Levels bake their navigation mesh from the static solid colliders of the loaded scenes; the
    // app, tests and benchmarks install this source once at start (null to drop it).
    static void UseStaticCollidersForNavigation(bool on = true);
    static void Restart();
    static void UnlockNextLevel();
    static void NextLevel();
    static void LoadNextLevel();
    static void LoadPreviewLevel();
    // The level of an index (see the index space above); the first level when the index names
    // nothing usable. Throws std::domain_error for a negative index.
    static LevelDataBase* LevelAt(int index);
    // The main-list entry an index past the tutorials names: (i - T) repeated into [0, M).
    static int MainSlot(int index, int tutorialCount, int mainCount);
    static LevelDataBase* NextLevelPrefab(int index) {
        return LevelAt(engine::Mathf::SaturatingAdd(index, 1));
    }
    static LevelDataBase* PreviewLevelPrefab(int index);
    static LevelDataBase* LastLevelPrefab() { return LevelAt(LevelIndex()); }
    static bool IsTutorialLevelIndex(int index);

    // The run starts at this level index instead of the saved one (not saved; --level).
    static void OverrideStartLevel(int index);
    // The level number players see: the saved count of levels reached, or, in a run started at a
    // chosen level, that level's place (index + 1).
    static long long DisplayLevelNumber();
    static bool StartWasChosen() { return _startChosen; }
    // Forgets the run's state (a new game scene in tests or a second run of the process).
    static void ResetRunState();

    static inline engine::Event<>& LevelLoaded = LevelEvents::Loaded;
    static inline engine::Event<int> LevelIndexChanged;
    // Raised with the new count of levels won ("Level Passed" follows it).
    static inline engine::Event<int> LastOpenedLevelIndexChanged;

    // Developer operations.
    void DevNextLevel() { LoadNextLevel(); }
    void DevPreviewLevel() { LoadPreviewLevel(); }
    void LoadLevelByIndex(int index);
    void LoadLevelByName(std::string name);
    void RestartLevel() { Restart(); }
    void PrintAllLevels();

  protected:
    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    // `level`, or when it is too big to build (logged) the next level that is not; null when
    // none is, or in a headless run, which then ends with an error.
    static LevelDataBase* Buildable(LevelDataBase* level);
    static void Generate(LevelDataBase* level);
    static LevelDataBase* FirstLevel();
    static void BakeNavigation(LevelDataBase* level);

    static inline engine::Ref<LevelManager> _instance;
    static inline bool _isFirstInit = true;
    static inline std::optional<int> _levelIndex;
    static inline bool _startChosen = false;  // the run began at a level given on the command line
    static inline int _currentLevelIndex = 0;
    static inline engine::Ref<LevelDataBase> _currentLevelData;
    static inline engine::Ref<LevelDataBase> _navMeshLevel;  // the level the active mesh was baked for
    bool _tracking = false;
};

void RegisterLevelTypes();

}  // namespace game
