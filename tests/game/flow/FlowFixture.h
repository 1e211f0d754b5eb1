// Fixture of the game flow tests: every type of the game, a fresh engine and scene with input, UI,
// animation, headless rendering, dummy audio and a preference store in a temporary folder, the
// game's own assets (plus the generated sounds), and a recorder of the bus keys of the game loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputInjector.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/audio/SoundFx.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/SoundSystem.h"
#include "game/core/events/EventDisposal.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/LevelData.h"
#include "game/meta/Currency.h"

namespace flowtest {

namespace fs = std::filesystem;

class FlowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tempDir = fs::temp_directory_path() /
                  (std::string("ss_flow_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(tempDir);
        fs::create_directories(tempDir / "data");
        fs::create_directories(tempDir / "Resources" / "Configs");
        game::RegisterAllTypes();
        engine::EngineOptions o;
        o.headless = true;
        o.deterministic = true;
        o.seed = 5;
        engine::Engine::Instance().Initialize(o);
        engine::Resources::SetRoots({(tempDir / "Resources").string(),
                                     std::string(SS_ASSETS_DIR) + "/Resources",
                                     std::string(SS_BUILD_DIR) + "/assets/Resources"});
        engine::SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
        ASSERT_TRUE(engine::Preferences::Open((tempDir / "data").string()));
        engine::Screen::SetSize(540, 960);
        engine::Screen::SetSafeArea({0, 0, 540, 960});
        engine::Engine& eng = engine::Engine::Instance();
        eng.AddSubsystem(&engine::InputSystem::Instance());
        eng.AddSubsystem(&engine::PhysicsSystem::Instance());
        render = CreateRenderer();
        eng.AddSubsystem(render.get());
        engine::UiSystem::Install();
        engine::AnimationSystem::Install();
        engine::AudioOptions ao;
        ao.headless = true;
        engine::AudioSystem::Initialize(ao);
        engine::EventSystem::Current().Reset();
        engine::SceneLoader::CreateScene("Test");
    }
    void TearDown() override {
        StopRecording();
        engine::Engine::Instance().Shutdown();
        if (render) {
            engine::Engine::Instance().RemoveSubsystem(render.get());
            render.reset();
        }
        engine::AudioSystem::Shutdown();
        engine::Preferences::Close();
        engine::InputInjector::Clear();
        engine::UiBatch::Current().Clear();
        engine::Time::SetTimeScale(1.0f);
        std::error_code ec;
        fs::remove_all(tempDir, ec);
    }

    // Headless by default; screenshot tests draw real GL frames.
    virtual std::unique_ptr<engine::RenderSystem> CreateRenderer() {
        return engine::RenderSystem::CreateHeadless();
    }

    // Writes a resource that takes the place of the game's own one (call before it is first loaded).
    void OverrideResource(const std::string& path, const std::string& json) {
        fs::path f = tempDir / "Resources" / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << json;
    }

    // Levels of their own for the loop and level tests: prefabs of one named object each, listed as
    // `tutorials` tutorial and `mains` main levels (T0, T1, ..., M0, M1, ...).
    void UseTestLevels(int tutorials, int mains) {
        std::string tut, main;
        auto level = [this](const std::string& n) {
            OverrideResource("TestLevels/" + n + "Prefab",
                             R"({"$prefab": {"name": ")" + n + R"(", "components": []}})");
            OverrideResource("TestLevels/" + n,
                             R"({"$type": "PrefabLevelData", "Prefab": "TestLevels/)" + n + R"(Prefab"})");
            return "\"TestLevels/" + n + "\"";
        };
        for (int i = 0; i < tutorials; ++i) tut += (i ? "," : "") + level("T" + std::to_string(i));
        for (int i = 0; i < mains; ++i) main += (i ? "," : "") + level("M" + std::to_string(i));
        OverrideResource("Configs/LevelsConfig", R"({"$type": "LevelsConfig", "Tutorial": [)" + tut +
                                                     R"(], "Main": [)" + main + "]}");
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void Tap(engine::Vector2 p) {
        engine::InputInjector::PointerDown(p);
        Frames(1);
        engine::InputInjector::PointerUp(p);
        Frames(1);
    }

    // The shipped sound system, so the game's sounds really play (and can be counted).
    void AddSoundSystem() {
        auto* tpl = engine::Resources::Load<engine::SceneObject>("Prefabs/Audio/SoundSystem");
        ASSERT_NE(tpl, nullptr);
        engine::Instantiate(tpl);
        ASSERT_NE(game::SoundPlayer::System(), nullptr);
    }
    // Sound objects started so far that play the clip of this name (they live for the clip's length).
    int SoundsPlaying(const std::string& clip) {
        std::vector<game::SoundFx*> all;
        if (game::SoundSystem* s = game::SoundPlayer::System()) s->GetComponentsInChildren(all, true);
        int n = 0;
        for (game::SoundFx* fx : all)
            if (!fx->GetSceneObject()->IsDestroyRequested() && fx->AudioSource && fx->AudioSource->Clip() &&
                fx->AudioSource->Clip()->Name() == clip)
                ++n;
        return n;
    }

    // Records the keys of the game loop, in the order they are raised.
    void StartRecording() {
        using namespace game;
        Rec(MainEnumEvent::Restart, "Restart");
        Rec(MainEnumEvent::Clear, "Clear");
        RecArg<LevelDataBase*>(MainEnumEvent::PrepareLevel, "PrepareLevel");
        RecArg<LevelDataBase*>(MainEnumEvent::PreparePlayer, "PreparePlayer");
        Rec(MainEnumEvent::GeneratePlayer, "GeneratePlayer");
        Rec(MainEnumEvent::PrepareGame, "PrepareGame");
        Rec(MainEnumEvent::NextLevel, "NextLevel");
        Rec(MainEnumEvent::Win, "Win");
        Rec(MainEnumEvent::Fail, "Fail");
        Rec(GameStatesEM::StartGame, "StartGame");
        Rec(GameStatesEM::EndGame, "EndGame");
        Rec(GameStatesEM::OnWin, "OnWin");
        Rec(GameStatesEM::OnFail, "OnFail");
        Rec(PopupsEnum::OpenStartGame, "OpenStartGame");
        Rec(PopupsEnum::OpenLosePopup, "OpenLosePopup");
        _disposal.Add(EventManager::Add<CurrencyReward*>(
            PopupsEnum::OpenWinPopup,
            engine::Delegate<void(CurrencyReward*)>::FromCallable([this](CurrencyReward* r) {
                events.push_back("OpenWinPopup");
                rewards.push_back(r ? r->Count : -1);
            })));
    }
    void StopRecording() { _disposal.Dispose(); }

    std::vector<std::string> events;
    std::vector<int> rewards;
    std::vector<game::LevelDataBase*> prepareArgs;
    fs::path tempDir;
    std::unique_ptr<engine::RenderSystem> render;

  private:
    void Rec(game::EventKey key, const char* name) {
        _disposal.Add(game::EventManager::Add(
            key, engine::Delegate<void()>::FromCallable([this, name] { events.push_back(name); })));
    }
    template <class T>
    void RecArg(game::EventKey key, const char* name) {
        _disposal.Add(
            game::EventManager::Add<T>(key, engine::Delegate<void(T)>::FromCallable([this, name](T v) {
                                           events.push_back(name);
                                           prepareArgs.push_back(v);
                                       })));
    }
    game::EventDisposal _disposal;
};

}  // namespace flowtest
