// Fixture of the game's sound tests: engine, scene, dummy audio, a temporary preference store and
// a small sound library of test clips written to a temporary resource folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "game/audio/AudioTypes.h"
#include "game/audio/SoundFx.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/SoundSystem.h"
#include "tests/engine/audio/AudioTestUtil.h"
#include "tests/support/TempRoot.h"

namespace soundtest {

namespace fs = std::filesystem;

// The temporary stream closes at the end of its statement, so the text is on disk before anything
// loads it.
inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// SetUp writes the assets, starts the engine and audio and opens the store, but makes no sound
// system: tests call MakeSystem, so one can also run without it.
class SoundFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name give each test its own folder. Clearing it first removes what a run
        // that never reached TearDown left behind.
        dir = sstest::TempRoot() / (std::string("ss_sound_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "prefs");
        const fs::path res = dir / "Resources";
        // At 60 frames a second A lasts 18 frames and B 30; the tests' frame counts depend on
        // these lengths.
        audiotest::WriteFile(res / "Sounds/A.wav", audiotest::MakeWav(0.3, 44100, 1, 440));
        audiotest::WriteFile(res / "Sounds/B.wav", audiotest::MakeWav(0.5, 44100, 1, 660));
        // The `$ref` of 1 points at the component with `id` 1, which ties the SoundFx to the
        // AudioSource beside it.
        WriteText(res / "Prefabs/Fx.json", R"({"$prefab": {"name": "Fx", "components": [
            {"$type": "AudioSource", "id": 1, "_playWhenEnabled": false},
            {"$type": "SoundFx", "AudioSource": {"$ref": 1}}]}})");
        // The odd entries are deliberate cases: "Pair" is one key in two containers with different
        // volumes, "AB" has a null between two usable clips, "Empty" has no clips and "Holes" has
        // only nulls.
        WriteText(res / "Configs/TestSounds.json", R"({"$type": "SoundConfig", "_sounds": [
            {"Key": "Click", "Volume": 0.5, "Clips": ["Sounds/A"]},
            {"Key": "Pair", "Volume": 0.25, "Clips": ["Sounds/A"]},
            {"Key": "Pair", "Volume": 0.75, "Clips": ["Sounds/B"]},
            {"Key": "AB", "Volume": 1, "Clips": ["Sounds/A", null, "Sounds/B"]},
            {"Key": "Hum", "Volume": 0.5, "Clips": ["Sounds/B"]},
            {"Key": "Empty", "Volume": 1, "Clips": []},
            {"Key": "Holes", "Volume": 1, "Clips": [null, null]}]})");
        WriteText(res / "Prefabs/Sounds.json", R"({"$prefab": {"name": "Sounds", "components": [
            {"$type": "SoundSystem", "_soundFx": "Prefabs/Fx", "_library": "Configs/TestSounds"}]}})");

        engine::RegisterCoreTypes();
        engine::RegisterAudioTypes();
        game::RegisterAudioTypes();
        engine::EngineOptions o;
        // A fixed seed makes the engine's random choices repeat from run to run.
        o.seed = 11;
        engine::Engine::Instance().Initialize(o);
        engine::Resources::SetRoots({res.string()});
        engine::SceneLoader::CreateScene("SoundTest");
        ASSERT_TRUE(engine::AudioSystem::Initialize({.headless = true}));
        OpenStore();
    }
    void TearDown() override {
        // The engine stops while audio and the store are still open, and the store closes before
        // the folder holding its files is deleted.
        engine::Engine::Instance().Shutdown();
        engine::AudioSystem::Shutdown();
        CloseStore();
        fs::remove_all(dir);
    }

    // Opens the same folder each time, so closing and opening again within a test stands for a new
    // launch that finds the saved values.
    void OpenStore() { ASSERT_TRUE(engine::Preferences::Open((dir / "prefs").string())); }
    void CloseStore() { engine::Preferences::Close(); }

    // The scene's sound system, built from its prefab like the game does.
    game::SoundSystem* MakeSystem() {
        auto* prefab = engine::Resources::Load<engine::SceneObject>("Prefabs/Sounds");
        // EXPECT rather than ASSERT, since the fatal macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_NE(prefab, nullptr);
        engine::SceneObject* go = engine::Instantiate(prefab);
        system = go ? go->GetComponent<game::SoundSystem>() : nullptr;
        return system;
    }
    // Live sound objects, oldest first (those already asked to go are not counted).
    std::vector<game::SoundFx*> SoundObjects() const {
        std::vector<game::SoundFx*> out, live;
        if (system) system->GetComponentsInChildren(out);
        // An object asked to go stays in the hierarchy until the frame's end, so it has to be
        // filtered out here.
        for (game::SoundFx* fx : out)
            if (!fx->GetSceneObject()->IsDestroyRequested()) live.push_back(fx);
        return live;
    }
    std::string LastClipName() const {
        // The list runs oldest first, so the last entry is the latest play. With no live object
        // the name is empty.
        auto fx = SoundObjects();
        return fx.empty() ? "" : fx.back()->AudioSource->Clip()->Name();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }

    fs::path dir;
    // Null until MakeSystem runs or a test sets it; SoundObjects then returns an empty list.
    game::SoundSystem* system = nullptr;
};

}  // namespace soundtest
