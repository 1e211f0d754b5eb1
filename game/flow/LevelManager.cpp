/*
 * Chooses which level of LevelsConfig to play, has the scene's generators build it and keeps the
 * player's progress. Two saved counters drive this: the level index, which returns to the first
 * main level after the last one, and the last opened index, which keeps rising. A level is
 * resolved from its path on first use, checked against LevelLimits, built by the generators, and
 * given a navigation mesh before LevelLoaded is raised. Creating a manager resets the run state,
 * then applies a start override if one is waiting. Missing or refused levels are replaced by
 * another in normal play, while most such cases end a headless run with an error.
 */
#include "game/flow/LevelManager.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "game/flow/GlobalParameters.h"
#include "game/flow/LevelLimits.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/VariableTracker.h"

engine::TypeDesc engine::TypeTraits<game::LevelRef>::Make() {
    engine::TypeDesc d;
    d.kind = engine::TypeKind::Custom;
    d.name = "LevelRef";
    // Reading stores only the path and its place in the file; the asset is loaded by the first
    // LevelRef::Get(). The reset comes first so that a reused reference drops its cached level.
    // Null and empty text both mean no level.
    d.read = [](void* dst, const engine::Json& j, engine::LoadContext& ctx) {
        auto& r = *static_cast<game::LevelRef*>(dst);
        r = {};
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail("expected the path of a level data asset (a text) or null");
        r.path = j.get<std::string>();
        if (r.path.empty()) return;
        r.where = ctx.file + " at " + ctx.Pointer();
    };
    d.write = [](const void* src, engine::OrderedJson& out, engine::SaveContext&) {
        const auto& r = *static_cast<const game::LevelRef*>(src);
        if (r.path.empty())
            out = nullptr;
        else
            out = r.path;
    };
    d.copy = [](void* dst, const void* src, engine::CloneContext&) {
        *static_cast<game::LevelRef*>(dst) = *static_cast<const game::LevelRef*>(src);
    };
    return d;
}

namespace game {

// Loads on first use and then answers from the cached reference. A failure is remembered for the
// current resource generation, so repeated calls neither reload nor log again until that
// generation changes.
LevelDataBase* LevelRef::Get() const {
    if (LevelDataBase* l = _level.Get()) return l;
    if (path.empty() || _triedIn == engine::Resources::Generation()) return nullptr;
    _level.Reset(engine::Resources::Load<LevelDataBase>(path));
    if (!_level) {
        _triedIn = engine::Resources::Generation();
        SS_LOG_ERROR("{}: level '{}' is missing or is not level data; it will be replaced by the first level",
                     where, path);
    }
    return _level.Get();
}

void LevelManager::UseStaticCollidersForNavigation(bool on) {
    if (!on) {
        engine::NavMeshBuilder::SetSceneSourceProvider(nullptr);
        return;
    }
    // The provider gathers the colliders each time it is called, not when it is installed, so a
    // bake sees the geometry of the level standing at that moment.
    engine::NavMeshBuilder::SetSceneSourceProvider([](std::vector<engine::NavMeshBuildSource>& out) {
        engine::NavMeshBuildSource source;
        engine::Physics::CollectStaticGeometry(source.vertices, source.indices);
        out.push_back(std::move(source));
    });
}

namespace {
// Waits here until the next manager is created, which uses it once and clears it.
std::optional<int> g_startOverride;

// A headless run (the bot, a test of the levels) plays what it was asked for or fails: another
// level in its place would report a result for the wrong one.
void LevelMissing() {
    if (engine::Application::IsHeadless()) engine::Application::QuitWithError(1);
}

std::string LevelName(const LevelRef& r) {
    return r.Get() ? r.Get()->Name() : ("(missing " + r.path + ")");
}
}  // namespace

// The save is read once and then kept in _levelIndex. A negative saved value is corrected in
// memory only; the stored entry stays until the next SetLevelIndex().
int LevelManager::LevelIndex() {
    if (!_levelIndex) {
        int v = SaveSystem::Load<int32_t>(LevelIndexKey, 0);
        if (v < 0) {
            SS_LOG_ERROR("saved {} is {} (negative); playing from the first level", LevelIndexKey, v);
            v = 0;
        }
        _levelIndex = v;
    }
    return *_levelIndex;
}

void LevelManager::SetLevelIndex(int value) {
    // The cached value changes before the event, so a listener that calls LevelIndex() gets the
    // new one. The save is written last.
    _levelIndex = value;
    LevelIndexChanged.Invoke(value);
    SaveSystem::Save<int32_t>(LevelIndexKey, value);
}

int LevelManager::LastOpenedLevelIndex() {
    const int v = SaveSystem::Load<int32_t>(RealLevelIndexKey, 0);
    if (v < 0) {
        SS_LOG_ERROR("saved {} is {} (negative); counting from 0", RealLevelIndexKey, v);
        return 0;
    }
    return v;
}

void LevelManager::SetLastOpenedLevelIndex(int value) {
    // This index has no cached copy, so it must be saved before the event: a listener reading it
    // back would otherwise get the old value.
    SaveSystem::Save<int32_t>(RealLevelIndexKey, value);
    LastOpenedLevelIndexChanged.Invoke(value);
}

// Wraps an index into the main list by a floored remainder. With 3 tutorials and 10 main levels,
// index 25 gives 22 - 2 * 10 = 2, and index 1 gives -2 + 10 = 8 rather than a negative slot.
// mainCount must not be 0; LevelAt() rules that out first.
int LevelManager::MainSlot(int index, int tutorialCount, int mainCount) {
    const float i = static_cast<float>(index - tutorialCount);
    const float m = static_cast<float>(mainCount);
    return static_cast<int>(i - std::floor(i / m) * m);
}

// Turns a config of the wrong class or a ConfigError into a logged error and null, so every caller
// has to test the result.
LevelsConfig* LevelManager::Config() {
    try {
        if (LevelsConfig* c = LevelsConfig::Instance()) return c;
        const ObjectConfigBase* other = ObjectConfigBase::GetConfig(engine::ClassOf<LevelsConfig>());
        SS_LOG_ERROR("Configs/LevelsConfig holds a {}, not a LevelsConfig: no level can be built",
                     other->GetClass().name);
    } catch (const ConfigError& e) {
        SS_LOG_ERROR("{}: no level can be built", e.what());
    }
    return nullptr;
}

LevelDataBase* LevelManager::FirstLevel() {
    LevelsConfig* c = Config();
    if (!c) return nullptr;
    for (const LevelRef& r : c->Tutorial)
        if (r.Get()) return r.Get();
    for (const LevelRef& r : c->Main)
        if (r.Get()) return r.Get();
    return nullptr;
}

// Tutorials take the first indices and main levels repeat endlessly after them: with 3 tutorials
// and 10 main levels, index 5 is main slot 2 and index 13 is slot 0 again. What cannot be resolved
// falls back to FirstLevel(), which can itself be null when nothing loads.
LevelDataBase* LevelManager::LevelAt(int index) {
    LevelsConfig* c = Config();
    if (!c) return nullptr;
    const int t = static_cast<int>(c->Tutorial.size());
    const int m = static_cast<int>(c->Main.size());
    if (index < 0) {
        SS_LOG_ERROR("level index {} is negative; playing the first level", index);
        return FirstLevel();
    }
    if (index < t) {
        if (LevelDataBase* l = c->Tutorial[static_cast<size_t>(index)].Get()) return l;
        SS_LOG_ERROR("LevelsConfig: tutorial level {} ('{}') did not load; playing the first level", index,
                     c->Tutorial[static_cast<size_t>(index)].path);
        LevelMissing();
        return FirstLevel();
    }
    if (m == 0) {
        SS_LOG_ERROR(
            "LevelsConfig: the main list is empty, so level index {} names nothing; playing the first level",
            index);
        return FirstLevel();
    }
    const int k = MainSlot(index, t, m);
    if (LevelDataBase* l = c->Main[static_cast<size_t>(k)].Get()) return l;
    SS_LOG_ERROR("LevelsConfig: main level {} ('{}') did not load; playing the first level", k,
                 c->Main[static_cast<size_t>(k)].path);
    LevelMissing();
    return FirstLevel();
}

LevelDataBase* LevelManager::PreviewLevelPrefab(int index) {
    if (index - 1 < 0)
        throw std::domain_error("there is no level before level index " + std::to_string(index));
    return LevelAt(index - 1);
}

// True only while that tutorial is the level being played; an index within the tutorial range is
// not enough.
bool LevelManager::IsTutorialLevelIndex(int index) {
    LevelsConfig* c = Config();
    return c && index >= 0 && index < static_cast<int>(c->Tutorial.size()) &&
           CurrentLevelData() == c->Tutorial[static_cast<size_t>(index)].Get();
}

void LevelManager::Restart() {
    _currentLevelIndex = LastOpenedLevelIndex();
    Generate(LastLevelPrefab());
}

void LevelManager::UnlockNextLevel() {
    LevelsConfig* c = Config();
    if (!c) return;
    const int t = static_cast<int>(c->Tutorial.size());
    const int m = static_cast<int>(c->Main.size());
    SetLevelIndex(engine::Mathf::SaturatingAdd(LevelIndex(), 1));
    SetLastOpenedLevelIndex(engine::Mathf::SaturatingAdd(LastOpenedLevelIndex(), 1));
    // Only the level index wraps. With 3 tutorials and 10 main levels, winning index 12 sets 13,
    // and since 13 - 3 >= 10 it goes back to 3, so LevelIndexChanged fires twice. The last opened
    // index moves on to 13.
    if (LevelIndex() - t >= m) SetLevelIndex(t);
}

void LevelManager::NextLevel() {
    // Playing a level other than the last opened one just steps forward, with no change to the
    // saved progress. Only finishing the last opened level unlocks another.
    if (_currentLevelIndex != LastOpenedLevelIndex()) {
        LoadNextLevel();
        return;
    }
    UnlockNextLevel();
    Restart();
}

void LevelManager::LoadNextLevel() {
    LevelDataBase* data = NextLevelPrefab(_currentLevelIndex);
    _currentLevelIndex += 1;
    Generate(data);
}

void LevelManager::LoadPreviewLevel() {
    // Fetched before the index moves: at the first level this throws, and _currentLevelIndex then
    // keeps its value.
    LevelDataBase* data = PreviewLevelPrefab(_currentLevelIndex);
    _currentLevelIndex -= 1;
    Generate(data);
}

void LevelManager::Generate(LevelDataBase* level) {
    LevelManager* self = _instance.Get();
    if (!self) {
        SS_LOG_ERROR("no LevelManager in the scene: cannot build a level");
        return;
    }
    if (!level) {
        SS_LOG_ERROR("LevelsConfig holds no level that loaded: nothing to build");
        if (engine::Application::IsHeadless()) engine::Application::QuitWithError(1);
        return;
    }
    // Settled before any clean-up, so when nothing can be built the level now standing stays
    // intact.
    level = Buildable(level);
    if (!level) return;
    try {
        // All generators clean up before any of them builds, so no objects of the old level mix
        // with the new. The first build of a run has nothing to remove.
        if (!_isFirstInit)
            for (auto& g : self->Generators)
                if (LevelGeneratorBase* gen = g.Get()) gen->CleanUp();
        for (auto& g : self->Generators)
            if (LevelGeneratorBase* gen = g.Get()) gen->Generate(level);
    } catch (const LevelTypeError& e) {
        // A generator for another data type stops the build here: the old level is already cleaned
        // up, nothing is baked, LevelLoaded is not raised and _currentLevelData keeps its previous
        // value.
        SS_LOG_ERROR("level '{}': {}", level->Name(), e.what());
        return;
    }
    // Has to follow the generators, since the bake needs the new level's colliders. LevelLoaded
    // comes after it, so listeners find the navigation step done, while _currentLevelData still
    // refers to the previous level.
    BakeNavigation(level);
    LevelLoaded.Invoke();
    _currentLevelData.Reset(level);
    _isFirstInit = false;
}

LevelDataBase* LevelManager::Buildable(LevelDataBase* level) {
    auto refused = [](LevelDataBase* l) {
        const std::vector<std::string> problems = LevelLimits::Problems(l);
        for (const std::string& p : problems) SS_LOG_ERROR("level '{}' is not built: {}", l->Name(), p);
        return !problems.empty();
    };
    if (!refused(level)) return level;
    // Nobody plays a headless run: it ends with the error. A player gets the next level that can
    // be built, rather than a game that hangs.
    if (engine::Application::IsHeadless()) {
        engine::Application::QuitWithError(1);
        return nullptr;
    }
    LevelsConfig* c = Config();
    if (!c) return nullptr;
    std::vector<LevelDataBase*> all;
    for (const auto* list : {&c->Tutorial, &c->Main})
        for (const LevelRef& r : *list)
            if (r.Get()) all.push_back(r.Get());
    // The search begins after the refused level and wraps round: for A, B, C, D with C refused it
    // tries D, A, B. A level that is not in the lists starts it at the beginning. The level
    // counters are not changed by the substitution.
    auto at = std::find(all.begin(), all.end(), level);
    const size_t start = at == all.end() ? 0 : static_cast<size_t>(at - all.begin()) + 1;
    for (size_t i = 0; i < all.size(); ++i) {
        LevelDataBase* next = all[(start + i) % all.size()];
        if (next != level && !refused(next)) {
            SS_LOG_ERROR("building level '{}' instead", next->Name());
            return next;
        }
    }
    SS_LOG_ERROR("no level of LevelsConfig can be built");
    return nullptr;
}

void LevelManager::BakeNavigation(LevelDataBase* level) {
    // A restart rebuilds the same level in the same place, so its mesh is kept; another level
    // bakes its own from the static colliders now in the scene.
    if (engine::NavMesh::Active() && _navMeshLevel.Get() == level) return;
    _navMeshLevel.Reset(level);
    if (!engine::NavMesh::BakeScene()) {
        SS_LOG_WARN("level '{}': its floor gives no navigation mesh; enemies will stand", level->Name());
        // Forgetting the level after a failed bake makes the next build of it try again.
        _navMeshLevel.Reset();
    }
}

void LevelManager::OverrideStartLevel(int index) {
    g_startOverride = index;
}

void LevelManager::ResetRunState() {
    // The next Generate() then skips the clean-up of generators that have built nothing yet, and
    // dropping _levelIndex makes LevelIndex() read the save again.
    _isFirstInit = true;
    _navMeshLevel.Reset();
    _levelIndex.reset();
    _currentLevelIndex = 0;
    _currentLevelData.Reset();
    _startChosen = false;
}

// Counts from 1 when the start level was overridden; widening before the addition keeps the
// largest int from overflowing. Otherwise the saved number loses its fraction, so 3.7 shows as 3.
long long LevelManager::DisplayLevelNumber() {
    if (_startChosen) return static_cast<long long>(LevelIndex()) + 1;
    return static_cast<long long>(GlobalParameters::DoubleLevelNumber());
}

void LevelManager::WhenCreated() {
    _instance.Reset(this);
    // A new game scene is a new run of the level sequence.
    ResetRunState();
    // Must come after the reset, which clears both fields set here. The override goes only into
    // the cached index, so starting this way does not write to the save.
    if (g_startOverride) {
        _levelIndex = *g_startOverride < 0 ? 0 : *g_startOverride;
        _startChosen = true;
        g_startOverride.reset();
    }
}

void LevelManager::WhenDestroyed() {
    // A newer manager may have registered itself before this one is destroyed, and its entry must
    // survive.
    if (_instance.Get() == this) _instance.Reset();
}

void LevelManager::WhenEnabled() {
    if (!VariableTracker::IsTracking(PASSED_LEVELS_KEY)) {
        // The count of levels won, which never wraps: a "reach level N" quest still completes
        // after the level index has gone back to the first main level.
        VariableTracker::StartTrack(PASSED_LEVELS_KEY, LastOpenedLevelIndex(), LastOpenedLevelIndexChanged);
        // Marks that this manager started the tracking, so WhenDisabled() does not end one that
        // was already running.
        _tracking = true;
    }
}

void LevelManager::WhenDisabled() {
    if (_tracking && VariableTracker::IsTracking(PASSED_LEVELS_KEY))
        VariableTracker::EndTrack(PASSED_LEVELS_KEY);
    _tracking = false;
}

void LevelManager::LoadLevelByIndex(int index) {
    // The index is saved as well, so the jump outlasts this session.
    SetLevelIndex(index);
    Restart();
}

// Needs the exact asset name and takes the first match, tutorials before main levels. Main entries
// are offset by the tutorial count: with 3 tutorials, main entry 2 becomes index 5.
void LevelManager::LoadLevelByName(std::string name) {
    LevelsConfig* c = Config();
    if (!c) return;
    for (size_t i = 0; i < c->Tutorial.size(); ++i)
        if (c->Tutorial[i].Get() && c->Tutorial[i].Get()->Name() == name)
            return LoadLevelByIndex(static_cast<int>(i));
    for (size_t i = 0; i < c->Main.size(); ++i)
        if (c->Main[i].Get() && c->Main[i].Get()->Name() == name)
            return LoadLevelByIndex(static_cast<int>(i + c->Tutorial.size()));
    SS_LOG_ERROR("level with the name is not exist");
}

// The numbers printed are the indices LevelAt() uses. Naming an entry loads its level, so this can
// pull in every level of the config.
void LevelManager::PrintAllLevels() {
    LevelsConfig* c = Config();
    if (!c) return;
    SS_LOG_INFO("tutorials:");
    for (size_t i = 0; i < c->Tutorial.size(); ++i) SS_LOG_INFO("{} : {}", i, LevelName(c->Tutorial[i]));
    SS_LOG_INFO("mains:");
    for (size_t i = 0; i < c->Main.size(); ++i)
        SS_LOG_INFO("{} : {}", i + c->Tutorial.size(), LevelName(c->Main[i]));
}

void RegisterLevelTypes() {
    engine::RegisterType<Background>();
    engine::RegisterType<Fog>();
    engine::RegisterType<Skybox>();
    engine::RegisterType<PrefabLevelData>();
    engine::RegisterType<SceneLevelData>();
    engine::RegisterType<RunnerLevelData>();
    engine::RegisterType<LegacyRunnerLevelData>();
    engine::RegisterType<GameElement>();
    engine::RegisterType<SimpleLevelGenerator>();
    engine::RegisterType<RunnerLevelGenerator>();
    engine::RegisterType<LegacyRunnerLevelGenerator>();
    engine::RegisterType<LevelsConfig>();
    engine::RegisterType<LevelManager>();
    // Until this is set, GlobalParameters files attempt counts under index 0.
    GlobalParameters::CurrentLevelIndexSource = &LevelManager::CurrentLevelIndex;
}

}  // namespace game
