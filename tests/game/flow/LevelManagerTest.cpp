// The level index space, the saved progress and its wrap, the builds through the generators and
// the level extensions, and bad level data.
#include "engine/app/Application.h"
#include "engine/render/RenderSettings.h"
#include "game/flow/LevelManager.h"
#include "game/meta/Quests.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/VariableTracker.h"
#include "tests/game/flow/FlowFixture.h"

using namespace engine;
using namespace game;

namespace {

class LevelManagerTest : public flowtest::FlowFixture {
  protected:
    void Build() {
        SceneObject* levels = SceneObject::Create("Levels");
        levels->SetActive(false);
        generator = levels->AddComponent<SimpleLevelGenerator>();
        levels->AddComponent<LevelManager>()->Generators.emplace_back(generator);
        levels->SetActive(true);
    }
    std::string Built() const { return generator->Level() ? generator->Level()->Name() : "(none)"; }
    SimpleLevelGenerator* generator = nullptr;
};

}  // namespace

TEST_F(LevelManagerTest, MainSlotsRepeatPastTheTutorials) {
    struct Case {
        int index, tutorials, mains, slot;
    };
    const Case cases[] = {{2, 2, 3, 0}, {4, 2, 3, 2}, {5, 2, 3, 0},  {9, 2, 3, 1},  {1000, 2, 3, 2},
                          {0, 0, 1, 0}, {7, 0, 1, 0}, {3, 2, 10, 1}, {12, 2, 10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelManager::MainSlot(c.index, c.tutorials, c.mains), c.slot)
            << c.index << " with " << c.tutorials << " + " << c.mains;
}

TEST_F(LevelManagerTest, EightAdvancesWithTwoTutorialAndThreeMainLevelsWrapToTheFirstMainLevel) {
    UseTestLevels(2, 3);
    Build();
    std::vector<int> changes;
    LevelManager::LevelIndexChanged.Add(
        Delegate<void(int)>::FromCallable([&changes](int v) { changes.push_back(v); }, this));
    LevelManager::Restart();
    std::vector<int> index{LevelManager::LevelIndex()}, real{LevelManager::LastOpenedLevelIndex()};
    std::vector<std::string> built{Built()};
    for (int i = 0; i < 8; ++i) {
        LevelManager::NextLevel();
        index.push_back(LevelManager::LevelIndex());
        real.push_back(LevelManager::LastOpenedLevelIndex());
        built.push_back(Built());
    }
    LevelManager::LevelIndexChanged.RemoveAllOf(this);
    EXPECT_EQ(index, (std::vector<int>{0, 1, 2, 3, 4, 2, 3, 4, 2}));
    EXPECT_EQ(real, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(built, (std::vector<std::string>{"T0", "T1", "M0", "M1", "M2", "M0", "M1", "M2", "M0"}));
    // The wrap raises the change twice: first past the end, then back to the first main level.
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 4, 5, 2, 3, 4, 5, 2}));
    EXPECT_EQ(SaveSystem::Load<int32_t>("LevelIndex", -1), 2);
    EXPECT_EQ(SaveSystem::Load<int32_t>("RealLevelIndex", -1), 8);
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), 8);
}

TEST_F(LevelManagerTest, AReachLevelQuestStillCompletesAfterTheLevelIndexWraps) {
    // "Level Passed" follows the levels won, which never wrap, not the level index, which does.
    UseTestLevels(1, 2);
    OverrideResource("Quests/Reach4", R"({"$type": "Quest", "HeaderName": "Win 4 levels",
        "CompletionType": {"$type": "MaxScore", "_targetScore": 4, "_isAttachedToStartScore": true},
        "AttachedVariable": {"Key": "Level Passed"},
        "Reward": {"$type": "CurrencyReward", "Сurrency": "Currencies/Coins", "Count": 10}})");
    VariableTracker::Reset();
    Build();
    LevelManager::Restart();
    LevelManager::NextLevel();
    LevelManager::NextLevel();  // index 2, the last main level
    QuestManager::GiveQuest(Resources::Load<Quest>("Quests/Reach4"));
    const QuestData& q = QuestManager::QuestsData().back();
    EXPECT_FLOAT_EQ(q.StartValue(), 2);
    std::vector<int> index;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(q.IsCompleted()) << i;
        LevelManager::NextLevel();
        index.push_back(LevelManager::LevelIndex());
    }
    EXPECT_EQ(index, (std::vector<int>{1, 2, 1, 2})) << "the index wrapped twice";
    EXPECT_FLOAT_EQ(q.Value(), 4);
    EXPECT_TRUE(q.IsCompleted());
    EXPECT_EQ(VariableTracker::GetDataAnyWay("Level Passed").MaxIntValue, 6);
    VariableTracker::Reset();
}

TEST_F(LevelManagerTest, TheFirstBuildSkipsTheCleanUpAndEveryLaterOneRemovesTheOldLevelFirst) {
    UseTestLevels(0, 1);
    Build();
    LevelManager::Restart();
    Ref<SceneObject> first(generator->Level());
    ASSERT_TRUE(first);
    int loaded = 0;
    LevelManager::LevelLoaded.Add(Delegate<void()>::FromCallable([&loaded] { ++loaded; }, this));
    LevelManager::NextLevel();  // one main level: every win rebuilds it
    LevelManager::LevelLoaded.RemoveAllOf(this);
    EXPECT_FALSE(first) << "destroyed within the build, before the new level was created";
    EXPECT_EQ(Built(), "M0");
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(LevelManager::LastOpenedLevelIndex(), 1);
    EXPECT_EQ(LevelManager::LevelIndex(), 0);
}

// Listeners of LevelLoaded see the level built before (none at the first build); the current
// data moves to the new level once they have run.
TEST_F(LevelManagerTest, LevelLoadedIsRaisedBeforeTheCurrentLevelDataMovesToTheNewLevel) {
    UseTestLevels(1, 1);
    Build();
    std::vector<std::string> seen;
    LevelManager::LevelLoaded.Add(Delegate<void()>::FromCallable(
        [&seen] {
            LevelDataBase* d = LevelManager::CurrentLevelData();
            seen.push_back(d ? d->Name() : "(none)");
        },
        this));
    LevelManager::Restart();
    ASSERT_NE(LevelManager::CurrentLevelData(), nullptr);
    EXPECT_EQ(LevelManager::CurrentLevelData()->Name(), "T0");
    LevelManager::NextLevel();
    LevelManager::LevelLoaded.RemoveAllOf(this);
    ASSERT_NE(LevelManager::CurrentLevelData(), nullptr);
    EXPECT_EQ(LevelManager::CurrentLevelData()->Name(), "M0");
    EXPECT_EQ(seen, (std::vector<std::string>{"(none)", "T0"}));
}

TEST_F(LevelManagerTest, ExtensionsOfThePreviousLevelAreClearedBeforeTheNewOnesApply) {
    OverrideResource("TestLevels/Hill", R"({"$prefab": {"name": "Hill", "components": []}})");
    OverrideResource("TestLevels/Dune", R"({"$prefab": {"name": "Dune", "components": []}})");
    OverrideResource("TestLevels/EmptyPrefab", R"({"$prefab": {"name": "Level", "components": []}})");
    OverrideResource("TestLevels/A", R"({"$type": "PrefabLevelData", "Prefab": "TestLevels/EmptyPrefab",
        "AdditionsData": [{"ExtensionData": {"$type": "Background", "Prefab": "TestLevels/Hill"}},
                          {"ExtensionData": {"$type": "Fog", "IsEnable": true, "Color": "#FF0000",
                                             "StartDistance": 3, "EndDistance": 9}},
                          {"ExtensionData": {"$type": "LevelSkybox", "Material": "Materials/Themes/YardSky"}}]})");
    OverrideResource("TestLevels/B", R"({"$type": "PrefabLevelData", "Prefab": "TestLevels/EmptyPrefab",
        "AdditionsData": [{"ExtensionData": {"$type": "Background", "Prefab": "TestLevels/Dune"}},
                          {"ExtensionData": {"$type": "LevelSkybox", "Material": "Materials/Themes/BeachSky"}}]})");
    OverrideResource("Configs/LevelsConfig",
                     R"({"$type": "LevelsConfig", "Tutorial": ["TestLevels/A"], "Main": ["TestLevels/B"]})");
    Build();
    LevelManager::Restart();
    EXPECT_NE(SceneObject::Find("Hill"), nullptr);
    EXPECT_TRUE(RenderSettings::Fog());
    EXPECT_FLOAT_EQ(RenderSettings::FogEndDistance(), 9.0f);
    EXPECT_EQ(RenderSettings::Skybox(), Resources::Load("Materials/Themes/YardSky"));
    LevelManager::NextLevel();
    EXPECT_EQ(SceneObject::Find("Hill"), nullptr) << "the previous level's background went";
    EXPECT_NE(SceneObject::Find("Dune"), nullptr);
    EXPECT_EQ(RenderSettings::Skybox(), Resources::Load("Materials/Themes/BeachSky"));
    // The same level built again: old and new set the very same background, so only clearing the
    // old one before applying the new one leaves exactly one (the other way round removes the new
    // one and leaves the old one behind for good).
    auto dunes = [] {
        std::vector<Transform*> all;
        FindAll(all);
        int n = 0;
        for (Transform* t : all)
            n += t->GetSceneObject()->Name() == "Dune" && !t->GetSceneObject()->IsDestroyRequested();
        return n;
    };
    int previous = SceneObject::Find("Dune")->SerialNumber();
    for (int restart = 0; restart < 2; ++restart) {
        LevelManager::Restart();
        EXPECT_EQ(dunes(), 1) << "restart " << restart;
        const SceneObject* now = SceneObject::Find("Dune");
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now->SerialNumber(), previous) << "a fresh background each time, restart " << restart;
        previous = now->SerialNumber();
    }
}

// Bad level data: logged, the first level is built, and nothing else of the player's progress is
// written.
TEST_F(LevelManagerTest, AMissingLevelAnEmptyMainListOrANegativeSavedIndexFallBackToTheFirstLevel) {
    struct Case {
        const char* what;
        const char* config;  // null: the test levels 2 + 3
        int savedIndex;
    };
    const Case cases[] = {
        {"a missing level", R"({"$type": "LevelsConfig", "Tutorial": ["TestLevels/T0"],
                                "Main": ["TestLevels/M0", "Levels/NoSuchLevel"]})",
         2},
        {"an empty main list", R"({"$type": "LevelsConfig", "Tutorial": ["TestLevels/T0"], "Main": []})", 5},
        {"a negative saved index", nullptr, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        UseTestLevels(2, 3);
        if (c.config) OverrideResource("Configs/LevelsConfig", c.config);
        SaveSystem::Save<int32_t>("LevelIndex", c.savedIndex);
        SaveSystem::Save<int32_t>("RealLevelIndex", 6);
        SaveSystem::Save<int32_t>("Currency.Coins", 77);
        Build();
        LevelManager::Restart();
        EXPECT_EQ(Built(), "T0");
        EXPECT_EQ(SaveSystem::Load<int32_t>("LevelIndex", 0), c.savedIndex)
            << "the bad value is not rewritten";
        EXPECT_EQ(SaveSystem::Load<int32_t>("RealLevelIndex", 0), 6);
        EXPECT_EQ(SaveSystem::Load<int32_t>("Currency.Coins", 0), 77);
    }
}

TEST_F(LevelManagerTest, DeveloperOperationsLoadByNameAndStepWithoutTouchingTheProgress) {
    UseTestLevels(2, 3);
    Build();
    auto* manager = FindFirst<LevelManager>();
    LevelManager::Restart();
    manager->LoadLevelByName("M1");
    EXPECT_EQ(Built(), "M1");
    EXPECT_EQ(LevelManager::LevelIndex(), 3);
    manager->LoadLevelByName("Nope");  // logged, nothing changes
    EXPECT_EQ(Built(), "M1");
    const int saved = LevelManager::LastOpenedLevelIndex();
    LevelManager::LoadNextLevel();
    EXPECT_EQ(Built(), "T1") << "the level after the current index (0 -> 1), progress untouched";
    EXPECT_EQ(LevelManager::LastOpenedLevelIndex(), saved);
    LevelManager::LoadPreviewLevel();
    EXPECT_EQ(Built(), "T0");
    EXPECT_THROW(LevelManager::PreviewLevelPrefab(0), std::domain_error);
}

// The start popup's number: the saved count of levels reached, or the chosen level's place in a run
// started at a level given on the command line (it said "Level 1" for --level 3).
TEST_F(LevelManagerTest, TheLevelNumberShownIsTheSavedCountOrTheChosenStartLevel) {
    UseTestLevels(2, 3);
    SaveSystem::Save("LEVELNUM", std::string("7"));
    Build();
    EXPECT_EQ(LevelManager::DisplayLevelNumber(), 7);
    Object::DestroyImmediate(FindFirst<LevelManager>()->GetSceneObject());
    LevelManager::OverrideStartLevel(3);
    Build();
    EXPECT_EQ(LevelManager::LevelIndex(), 3);
    EXPECT_EQ(LevelManager::DisplayLevelNumber(), 4);
    EXPECT_EQ(SaveSystem::Load("LEVELNUM", std::string("?")), "7") << "the saved count is left alone";
}

// A player's run meets a level that would stall the game (a route whose smoothing never ends):
// the level is logged and not built, the next level that can be built is, in the campaign's order
// and round to the first level after the last; the saved progress stays where it was.
TEST_F(LevelManagerTest, ALevelThatWouldStallIsSkippedForTheNextGoodOneInAPlayersRun) {
    struct Case {
        const char* what;
        std::vector<std::string> refused;  // the test levels given a stalling route
        int savedIndex;
        const char* built;  // null: nothing
    };
    const Case cases[] = {
        {"the next main level", {"M0"}, 1, "M1"},
        {"two refused in a row", {"M0", "M1"}, 1, "M2"},
        {"past the last level, the first", {"M2"}, 3, "T0"},
        {"a tutorial", {"T0"}, 0, "M0"},
        {"every level refused", {"T0", "M0", "M1", "M2"}, 2, nullptr},
    };
    struct Windowed {
        Windowed() { Application::SetHeadless(false); }
        ~Windowed() { Application::SetHeadless(true); }
    } windowed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        UseTestLevels(1, 3);
        for (const std::string& n : c.refused)
            OverrideResource("TestLevels/" + n + "Prefab",
                             R"({"$prefab": {"name": ")" + n +
                                 R"(", "components": [{"$type": "SmoothPathRouter", "_smoothness": 1e9}]}})");
        SaveSystem::Save<int32_t>("LevelIndex", c.savedIndex);
        Build();
        LevelManager::Restart();
        EXPECT_EQ(Built(), c.built ? c.built : "(none)");
        EXPECT_EQ(SaveSystem::Load<int32_t>("LevelIndex", -1), c.savedIndex);
        EXPECT_FALSE(Application::IsQuitRequested()) << "a player's run goes on";
    }
}

// The levels configuration names its levels; a level's data (and its prefab, the bulk of the game's
// data) is loaded when that level is first asked for. A missing one is logged once, naming the
// configuration's entry.
TEST_F(LevelManagerTest, ALevelIsLoadedWhenFirstAskedForAndAMissingOneIsLoggedOnceNamingItsEntry) {
    UseTestLevels(2, 2);
    OverrideResource("Configs/LevelsConfig",
                     R"({"$type": "LevelsConfig", "Tutorial": ["TestLevels/T0", "TestLevels/T1"],
                                               "Main": ["TestLevels/M0", "Levels/NoSuchLevel", "TestLevels/M1"]})");
    auto loaded = [](const std::string& path) {
        for (const auto& [p, asset] : Resources::Cached())
            if (p == path) return true;
        return false;
    };
    auto* config = Resources::Load<LevelsConfig>("Configs/LevelsConfig");
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->Main.size(), 3u);
    for (const char* p : {"TestLevels/T0", "TestLevels/T1Prefab", "TestLevels/M0", "TestLevels/M1"})
        EXPECT_FALSE(loaded(p)) << p << " was loaded with the configuration";

    Build();
    LevelManager::Restart();
    EXPECT_EQ(Built(), "T0");
    EXPECT_TRUE(loaded("TestLevels/T0"));
    EXPECT_FALSE(loaded("TestLevels/M1")) << "only the level built was loaded";
    EXPECT_EQ(config->Main[2].Get()->Name(), "M1");

    engine::Log::Capture log;
    EXPECT_EQ(config->Main[1].Get(), nullptr);
    EXPECT_EQ(config->Main[1].Get(), nullptr);
    ASSERT_EQ(log.Messages().size(), 1u) << "logged once";
    const std::string& line = log.Messages()[0];
    for (const char* says :
         {"Configs/LevelsConfig", "/Main/1", "Levels/NoSuchLevel", "replaced by the first level"})
        EXPECT_NE(line.find(says), std::string::npos) << says << " in: " << line;
}
