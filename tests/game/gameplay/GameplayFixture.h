// Fixture of the gameplay tests: the game as the application boots it (tests/support/GameFixture.h)
// with a scene of its own, over the shipped assets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "tests/support/GameFixture.h"

namespace gameplaytest {

namespace fs = std::filesystem;

class GameplayFixture : public testsupport::GameFixture {
  protected:
    GameplayFixture() : GameFixture("gameplay") { seed = 7; }
    void SetUp() override {
        GameFixture::SetUp();
        engine::SceneLoader::CreateScene("Test");
    }

    double Now() const { return engine::Time::TimeSinceStart(); }

    // A started game: the state handler every gameplay component polls, told that play began.
    game::GameStateHandler* StartedGame() {
        auto* go = engine::SceneObject::Create("Game");
        auto* h = go->AddComponent<game::GameStateHandler>();
        game::EventManager::Invoke(game::GameStatesEM::StartGame);
        return h;
    }
};

// Depth-first search of a hierarchy for an object with this name.
inline engine::SceneObject* FindIn(engine::SceneObject* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->Name() == name) return root;
    for (engine::Transform* c : root->GetTransform()->Children())
        if (engine::SceneObject* g = FindIn(c->GetSceneObject(), name)) return g;
    return nullptr;
}

}  // namespace gameplaytest
