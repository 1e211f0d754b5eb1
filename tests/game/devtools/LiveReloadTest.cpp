// Live reload of the four kinds of JSON asset a designer edits while the game runs: a
// configuration, a material, a popup layout and a level prefab. Each is copied into a scratch
// resource folder in front of the shipped ones, the game runs with the reloader, the copy is
// edited, and after a sweep of frames the loaded asset (the same object, so every reference still
// holds) has the new value; a broken edit is refused with the file and the field named, and the
// asset keeps what it had.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/alloc/AllocationCounter.h"
#include "engine/core/AssetReloader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/ui/UiRect.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/weapon/WeaponConfig.h"
#include "game/ui/Popup.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetReloader;
using engine::Json;

// Resource paths without the extension. The first four are copied and edited; the level data is
// only loaded, to see whether its reference to the prefab survives the prefab's reload.
constexpr const char* kWeapon = "Configs/WeaponConfig";
constexpr const char* kRed = "Materials/Red";
constexpr const char* kPause = "Popups/PausePopup";
constexpr const char* kLevelPrefab = "Levels/Campaign/Prefabs/Tutorial-1";
constexpr const char* kLevelData = "Levels/Campaign/Tutorial-1";

// Looks at direct children only and returns the first of that name. A null parent gives null, so a
// failed lookup can be passed on without a check in between.
engine::SceneObject* Child(engine::SceneObject* go, const std::string& name) {
    if (!go) return nullptr;
    for (engine::Transform* t : go->GetTransform()->Children())
        if (t->GetSceneObject()->Name() == name) return t->GetSceneObject();
    return nullptr;
}

// The tests edit the copies and then look at two records: `changes`, what the reloader reported,
// and `errors`, what was logged at error level or above. Both grow through a whole test unless it
// clears them.
class LiveReloadTest : public flowtest::FlowFixture {
  protected:
    void SetUp() override {
        // Made before the base SetUp, because ResourceRoots reads `copies`, and the files must be
        // in place when the game starts to load.
        copies = std::make_unique<testsupport::TestFolder>("reload");
        for (const char* path : {kWeapon, kRed, kPause, kLevelPrefab}) {
            const fs::path to = copies->Path() / (std::string(path) + ".json");
            fs::create_directories(to.parent_path());
            fs::copy_file(testsupport::ShippedResources() + "/" + path + ".json", to);
        }
        FlowFixture::SetUp();
        // Installed once the game is up; from here on the frames that a test runs also drive the
        // reloader's sweeps.
        engine::Engine::Instance().Install(AssetReloader::Instance(), engine::SubsystemPhase::Audio);
        listener = AssetReloader::Instance().AddListener(
            [this](const AssetReloader::Change& c) { changes.push_back(c); });
        // The message is only a view, so it is copied into a string that outlives the call.
        logListener = engine::Log::AddListener([this](spdlog::level::level_enum level, std::string_view m) {
            if (level >= spdlog::level::err) errors.emplace_back(m);
        });
    }
    void TearDown() override {
        // Both listeners hold `this` and must go before the fixture does. The scratch folder is
        // deleted last, after the game that reads from it has shut down.
        engine::Log::RemoveListener(logListener);
        AssetReloader::Instance().RemoveListener(listener);
        FlowFixture::TearDown();
        copies.reset();
    }
    std::vector<std::string> ResourceRoots() const override {
        // The copies hide the shipped files of the same path; everything not copied, such as the
        // level data, still comes from the folders behind.
        return {copies->Path().string(), testsupport::ShippedResources(), testsupport::GeneratedResources()};
    }

    fs::path FileOf(const std::string& path) const { return copies->Path() / (path + ".json"); }
    Json Read(const std::string& path) const {
        std::ifstream in(FileOf(path));
        return Json::parse(in);
    }
    // Writes the file and moves its time on, as an editor's save does.
    void Write(const std::string& path, const std::string& text) {
        const fs::path f = FileOf(path);
        // The new time is counted from the file's previous one and not from the clock, so two
        // saves in quick succession still differ: T, then T + 2 s, then T + 4 s. It is set after
        // the stream has closed, as writing the text would change it again.
        const auto before = fs::last_write_time(f);
        std::ofstream(f, std::ios::trunc) << text;
        fs::last_write_time(f, before + std::chrono::seconds(2));
    }
    void Edit(const std::string& path, const std::function<void(Json&)>& change) {
        // Starts from the copy as it is now, so edits of one test build on each other. The file
        // must hold valid JSON at this point, or the parse throws.
        Json j = Read(path);
        change(j);
        Write(path, j.dump(1));
    }
    // One sweep of the watched files, and a frame for the change to be seen.
    void Sweep() { Frames(AssetReloader::kFramesPerSweep + 1); }
    // Both texts must be in the same message; two errors that name one each do not count.
    bool ErrorNames(const std::string& a, const std::string& b) const {
        for (const std::string& e : errors)
            if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<testsupport::TestFolder> copies;
    std::vector<AssetReloader::Change> changes;
    std::vector<std::string> errors;
    int listener = 0, logListener = 0;
};

TEST_F(LiveReloadTest, AConfigurationTakesTheEditAtOnceAndKeepsItsValuesOnABrokenOne) {
    game::WeaponConfig* config = game::WeaponConfig::Instance();
    ASSERT_NE(config, nullptr);
    Frames(2);
    EXPECT_EQ(config->MaxItemsCount.Value(), 10);
    Edit(kWeapon, [](Json& j) {
        j["MaxItemsCount"] = 7;
        j.erase("ShotPower");  // a field the file no longer has takes its default
    });
    Sweep();
    // The object is the same one as before the edit, so pointers taken earlier see the new values.
    EXPECT_EQ(game::WeaponConfig::Instance(), config);
    EXPECT_EQ(config->MaxItemsCount.Value(), 7);
    // Compared with a freshly made configuration, so the test need not change when the default
    // does.
    EXPECT_EQ(config->ShotPower.Value(), game::WeaponConfig().ShotPower.Value());
    // One edit gives one report, and the other watched files give none.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].ok);
    EXPECT_EQ(changes[0].path, kWeapon);
    EXPECT_EQ(changes[0].asset, config);

    // Broken edits: a value the load's checks refuse, a wrong kind of value, a syntax error, a new type.
    struct Case {
        const char* text;
        const char* named;  // what the error must name besides the file
    };
    // The last text must be valid JSON, because the Edit after the loop parses the file before it
    // replaces the content.
    const Case cases[] = {
        {R"({"$type": "WeaponConfig", "MaxItemsCount": 0})", "MaxItemsCount"},
        {R"({"$type": "WeaponConfig", "SuctionSpeed": "fast"})", "SuctionSpeed"},
        {R"({"$type": "WeaponConfig", "MaxItemsCount": 3,)", "invalid JSON"},
        {R"({"$type": "AIConfig"})", "$type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so that the single change and the error found below belong to
        // this text.
        changes.clear();
        errors.clear();
        Write(kWeapon, c.text);
        Sweep();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_FALSE(changes[0].ok);
        // 7 is from the good edit above. A refused file must leave nothing behind: the third text
        // has a readable 3 before its syntax error, and the second would reset the field to its
        // default if it were applied in part.
        EXPECT_EQ(config->MaxItemsCount.Value(), 7);
        EXPECT_TRUE(ErrorNames(FileOf(kWeapon).string(), c.named)) << (errors.empty() ? "" : errors[0]);
    }
    // Fixed again: taken.
    Edit(kWeapon, [](Json& j) { j = Json{{"$type", "WeaponConfig"}, {"MaxItemsCount", 12}}; });
    Sweep();
    EXPECT_EQ(config->MaxItemsCount.Value(), 12);
}

TEST_F(LiveReloadTest, TheMagazineBarOfTheHudFollowsTheWeaponConfiguration) {
    ASSERT_TRUE(engine::SceneLoader::LoadScene("GameplayArena"));
    Frames(3);
    game::HUDView* hud = nullptr;
    for (engine::SceneObject* root : engine::SceneLoader::ActiveScene()->RootObjects())
        if (!hud) hud = root->GetComponentInChildren<game::HUDView>(true);
    ASSERT_NE(hud, nullptr);
    // The bar is looked up once and read before and after the edit, so the bar already on screen
    // has to follow the configuration, not one built later.
    game::StepProgressBar* bar = hud->_fillWeaponProgress.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->MaxValue(), 10.0f);
    Edit(kWeapon, [](Json& j) { j["MaxItemsCount"] = 4; });
    Sweep();
    EXPECT_FLOAT_EQ(bar->MaxValue(), 4.0f);
}

TEST_F(LiveReloadTest, AMaterialChangesColourInPlace) {
    auto* red = engine::Resources::Load<engine::Material>(kRed);
    ASSERT_NE(red, nullptr);
    Frames(2);
    Edit(kRed, [](Json& j) { j["_color"] = "#10FF20"; });
    Sweep();
    EXPECT_EQ(engine::Resources::Load<engine::Material>(kRed), red);
    EXPECT_NEAR(red->GetColor().g, 1.0f, 1e-3f);
    // The red part is hexadecimal 10, which is 16 of 255, about 0.063; the green part FF gives 1.
    EXPECT_NEAR(red->GetColor().r, 0x10 / 255.0f, 1e-3f);
    Edit(kRed, [](Json& j) { j["_color"] = "not a colour"; });
    Sweep();
    EXPECT_NEAR(red->GetColor().g, 1.0f, 1e-3f);
    EXPECT_TRUE(ErrorNames(FileOf(kRed).string(), "_color"));
}

TEST_F(LiveReloadTest, APopupLayoutIsUsedByTheNextPopupAndTheListStillReachesIt) {
    game::PopupsConfig* popups = game::PopupsConfig::Instance();
    ASSERT_NE(popups, nullptr);
    auto* pause = engine::Resources::Load<game::Popup>(kPause);
    ASSERT_NE(pause, nullptr);
    const auto listed = std::find_if(popups->popups.begin(), popups->popups.end(),
                                     [&](const engine::Ref<game::Popup>& p) { return p.Get() == pause; });
    ASSERT_NE(listed, popups->popups.end());
    // The place in the list is remembered and not the popup, because the reload may put another
    // object there. `pause` is not used after the sweep.
    const size_t at = static_cast<size_t>(listed - popups->popups.begin());
    Frames(2);
    Edit(kPause, [](Json& j) {
        for (Json& child : j["$prefab"]["children"])
            if (child["name"] == "Content")
                for (Json& c : child["components"])
                    if (c["$type"] == "UiRect") c["_anchoredPosition"] = {0.0, 40.0};
    });
    Sweep();
    game::Popup* now = popups->popups[at].Get();
    ASSERT_NE(now, nullptr) << "the list of popups lost the reloaded template";
    // The list and a fresh load must agree on the template, or the next popup would depend on
    // which way it was reached.
    EXPECT_EQ(engine::Resources::Load<game::Popup>(kPause), now);
    engine::SceneObject* content = Child(now->GetSceneObject(), "Content");
    ASSERT_NE(content, nullptr);
    EXPECT_FLOAT_EQ(content->GetComponent<engine::UiRect>()->AnchoredPosition().y, 40.0f);

    // A component of a type that does not exist: refused, the template stays.
    Edit(kPause, [](Json& j) { j["$prefab"]["components"].push_back(Json{{"$type", "NoSuchComponent"}}); });
    Sweep();
    // Compared with `now`, the template of the good edit: a refusal goes back to the last accepted
    // state, not to the shipped one.
    EXPECT_EQ(popups->popups[at].Get(), now);
    EXPECT_TRUE(ErrorNames(FileOf(kPause).string(), "NoSuchComponent"));
}

TEST_F(LiveReloadTest, ALevelPrefabIsBuiltAnewOnTheNextRestart) {
    ASSERT_TRUE(engine::SceneLoader::LoadScene("Game"));
    Frames(3);
    auto* data = engine::Resources::Load<game::PrefabLevelData>(kLevelData);
    ASSERT_NE(data, nullptr);
    // The edit below is to the prefab of this level, so it has to be the one being played.
    ASSERT_EQ(game::LevelManager::CurrentLevelData(), data);
    // A missing level or Ground gives -1000, a value no check here expects, so the test fails on
    // the number instead of crashing.
    auto groundIn = [](engine::SceneObject* root) {
        engine::SceneObject* g = Child(root, "Ground");
        return g ? g->GetTransform()->LocalPosition().x : -1000.0f;
    };
    // Finds the level by its Ground child. It is called anew each time, since a restart replaces
    // the level's objects and an old pointer would no longer do.
    auto levelOnScreen = []() -> engine::SceneObject* {
        for (engine::SceneObject* root : engine::SceneLoader::ActiveScene()->RootObjects())
            if (Child(root, "Ground")) return root;
        return nullptr;
    };
    ASSERT_NE(levelOnScreen(), nullptr);
    const float shipped = groundIn(levelOnScreen());
    Edit(kLevelPrefab, [](Json& j) {
        for (Json& child : j["$prefab"]["children"])
            if (child["name"] == "Ground") child["position"][0] = 3.25;
    });
    Sweep();
    ASSERT_NE(data->Prefab.Get(), nullptr) << "the level data lost its prefab";
    // After the reload there are two states side by side: the template has the new place, and the
    // level in play, built from the old one, keeps its own until the restart.
    EXPECT_FLOAT_EQ(groundIn(data->Prefab.Get()), 3.25f);
    EXPECT_FLOAT_EQ(groundIn(levelOnScreen()), shipped) << "the level being played changed under the player";

    game::LevelManager::Restart();
    Frames(3);
    ASSERT_NE(levelOnScreen(), nullptr);
    EXPECT_FLOAT_EQ(groundIn(levelOnScreen()), 3.25f);

    // A broken reference inside the prefab: refused, the level data keeps the template it had.
    engine::SceneObject* before = data->Prefab.Get();
    Edit(kLevelPrefab, [](Json& j) {
        // The file is still valid JSON with known types and fields; only looking up the id goes
        // wrong. This tests a refusal later in the load than a syntax error or an unknown
        // component.
        j["$prefab"]["components"][0]["_startSegment"] = Json{{"$ref", 999999}};
    });
    Sweep();
    EXPECT_EQ(data->Prefab.Get(), before);
    EXPECT_FALSE(errors.empty());
    EXPECT_TRUE(ErrorNames(FileOf(kLevelPrefab).string(), "_startSegment"));
}

TEST_F(LiveReloadTest, WatchingUnchangedFilesAllocatesNothing) {
    ASSERT_TRUE(engine::SceneLoader::LoadScene("Game"));
    // Two sweeps go by first, so that whatever the reloader sets up once is not counted.
    Frames(AssetReloader::kFramesPerSweep * 2);
    // Makes sure there is something to watch; with no files the count below would be zero for
    // nothing.
    EXPECT_GT(AssetReloader::Instance().WatchedCount(), 50u);
    const long before = allocations::Count();
    // The reloader is called directly, without running frames, so that allocations of the rest of
    // the game stay out of the count. The calls cover three full sweeps.
    for (int i = 0; i < AssetReloader::kFramesPerSweep * 3; ++i) AssetReloader::Instance().OnFrameEnd();
    EXPECT_EQ(allocations::Count() - before, 0);
    EXPECT_TRUE(changes.empty());
}

}  // namespace
