// Fixture of the integration tests: the whole game booted the way the application boots it
// (tests/support/GameFixture.h), with the scenes and prefabs of tests/integration/assets in front
// of the game's own resources.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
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
#include "engine/ui/UiSystem.h"
#include "game/flow/LevelManager.h"
#include "tests/support/GameFixture.h"

namespace integ {

namespace fs = std::filesystem;

// Registers the test folder's own behaviours (IntegrationTypes.cpp) on top of the game's types.
void RegisterAllTypesForTests();

inline fs::path TestAssets() {
    return fs::path(SS_ASSETS_DIR).parent_path() / "tests" / "integration" / "assets";
}

class IntegrationFixture : public testsupport::GameFixture {
  protected:
    IntegrationFixture() : GameFixture("integ") {}
    void SetUp() override {
        GameFixture::SetUp();
        RegisterAllTypesForTests();
    }

    std::vector<std::string> ResourceRoots() const override {
        return {(TestAssets() / "Resources").string(), testsupport::ShippedResources(),
                testsupport::GeneratedResources()};
    }
    std::string ScenesRoot() const override { return (TestAssets() / "Scenes").string(); }

    // Another run of the game in the same process, over the same store.
    void Start(uint64_t runSeed) {
        seed = runSeed;
        BootGame();
        RegisterAllTypesForTests();
    }
    void Stop() { ShutdownGame(); }

    // A tap at a screen point, and the first popup of a type that is shown and not closing.
    void Tap(engine::Vector2 p) {
        engine::InputInjector::PointerDown(p);
        Frames(1);
        engine::InputInjector::PointerUp(p);
        Frames(1);
    }
    template <class T>
    T* Live() {
        std::vector<T*> all;
        FindAll(all);
        for (T* t : all)
            if (!t->GetSceneObject()->IsDestroyRequested() && !t->IsClosed()) return t;
        return nullptr;
    }
    template <class T>
    T* WaitFor(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (T* t = Live<T>()) return t;
            Frames(1);
        }
        return Live<T>();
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

inline bool IsInside(const engine::Object* o, const engine::SceneObject* root) {
    const engine::SceneObject* go = dynamic_cast<const engine::SceneObject*>(o);
    if (!go)
        if (auto* c = dynamic_cast<const engine::Component*>(o)) go = c->GetSceneObject();
    for (; go; go = go->Parent())
        if (go == root) return true;
    return false;
}

}  // namespace integ
