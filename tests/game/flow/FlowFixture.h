// Fixture of the game flow tests: the booted game (tests/support/GameFixture.h) with a scene of its
// own, test levels, the shipped sound system, and a recorder of the bus keys of the game loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
#include "game/GameTypes.h"
#include "game/audio/SoundFx.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/SoundSystem.h"
#include "game/core/events/EventDisposal.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/LevelData.h"
#include "game/meta/Currency.h"
#include "tests/support/GameFixture.h"

namespace flowtest {

namespace fs = std::filesystem;

class FlowFixture : public testsupport::GameFixture {
  protected:
    FlowFixture() : GameFixture("flow") { seed = 5; }
    void SetUp() override {
        GameFixture::SetUp();
        engine::SceneLoader::CreateScene("Test");
    }
    void TearDown() override {
        StopRecording();
        GameFixture::TearDown();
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
