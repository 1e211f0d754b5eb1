// GameFixture: the game booted the way the executable boots it (game::Boot, so every subsystem sits
// at the phase it has in the shipped frame), headless, with a preference store in a folder of the
// test's own, the game's assets plus the generated sounds, and a 540 x 960 screen. The folders and
// the frame helpers every game test needs live here, once.
//
//   TestFolder        a scratch folder named after the running test, removed with it
//   GameFixture       BootGame in SetUp, ShutdownGame in TearDown; Frames, Seconds, OverrideResource
//   MakeRenderSystem  override to draw real GL frames (see OffscreenGl.h); null: headless
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "game/GameBoot.h"
#include "tests/support/TestFolder.h"

namespace testsupport {

namespace fs = std::filesystem;

inline std::string ShippedResources() {
    return std::string(SS_ASSETS_DIR) + "/Resources";
}
inline std::string GeneratedResources() {
    return std::string(SS_BUILD_DIR) + "/assets/Resources";
}

class GameFixture : public ::testing::Test {
  protected:
    explicit GameFixture(std::string prefix = "game") : _prefix(std::move(prefix)) {}

    void SetUp() override {
        folder = std::make_unique<TestFolder>(_prefix);
        tempDir = folder->Path();
        dataDir = tempDir / "data";
        fs::create_directories(dataDir);
        fs::create_directories(tempDir / "Resources");
        // A headless run that met an error asked the process to stop; the next test is a new run.
        engine::Application::CancelQuit();
        BootGame();
    }
    void TearDown() override {
        ShutdownGame();
        folder.reset();
    }

    // A run of the game over the test's folders; a test may shut it down and boot it again (the
    // store keeps what the first run saved).
    void BootGame() {
        // The test's own resources first, so OverrideResource takes the place of a shipped one.
        std::vector<std::string> roots{(tempDir / "Resources").string()};
        for (const std::string& r : ResourceRoots()) roots.push_back(r);
        engine::Resources::SetRoots(roots);
        engine::SceneLoader::SetScenesRoot(ScenesRoot());
        engine::BootOptions o;
        o.engine.headless = true;
        o.engine.deterministic = true;
        o.engine.seed = seed;
        o.dataDir = dataDir.string();
        o.screen = screen;
        o.renderer = MakeRenderSystem();
        o.drawLists = drawLists;
        ASSERT_TRUE(game::Boot(std::move(o)));
        render = engine::BootedRenderer();
    }
    void ShutdownGame() {
        game::Shutdown();
        render = nullptr;
    }

    // The game's assets and the generated sounds; a fixture may put its own in front.
    virtual std::vector<std::string> ResourceRoots() const {
        return {ShippedResources(), GeneratedResources()};
    }
    virtual std::string ScenesRoot() const { return std::string(SS_ASSETS_DIR) + "/Scenes"; }
    virtual std::unique_ptr<engine::RenderSystem> MakeRenderSystem() { return nullptr; }
    // False: the headless renderer builds no draw lists, as in the executable's headless runs (the
    // tests that read the lists or every renderer's visibility keep them).
    bool drawLists = true;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    // Writes a resource that takes the place of the game's own one (call before it is first loaded).
    void OverrideResource(const std::string& path, const std::string& json) {
        fs::path f = tempDir / "Resources" / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << json;
    }

    uint64_t seed = 1;                    // set in a derived constructor
    engine::Vector2Int screen{540, 960};  // likewise
    std::unique_ptr<TestFolder> folder;
    fs::path tempDir, dataDir;
    engine::RenderSystem* render = nullptr;

  private:
    std::string _prefix;
};

}  // namespace testsupport
