// Shared fixture of the render tests: a fresh engine, scene and headless render system per test,
// assets from the game's asset folder, and an offscreen GL context for the pixel tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "tests/support/OffscreenGl.h"

namespace rendertest {

// Brings the engine up before a test and takes it down afterwards, so the test starts with a newly
// created scene, a fixed 540 x 960 screen and reset render settings. SetUp gets the render system
// from the virtual MakeRenderSystem and installs it in the engine's Render phase, and Frames then
// drives it by ticking the engine. The fixture owns the render system; the helpers return plain
// pointers to components they have added to scene objects.
class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterCoreTypes();
        engine::RegisterRenderTypes();
        engine::EngineOptions o;
        o.seed = 7;
        engine::Engine::Instance().Initialize(o);
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        engine::SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
        engine::SceneLoader::CreateScene("Test");
        engine::Screen::SetSize(540, 960);
        engine::Screen::SetSafeArea({0, 0, 540, 960});
        engine::RenderSettings::Reset();
        // A virtual call: an override that draws through a GL context needs that context to exist
        // before it calls this SetUp.
        render = MakeRenderSystem();
        engine::Engine::Instance().Install(*render, engine::SubsystemPhase::Render);
    }
    void TearDown() override {
        // The engine works with the object that render owns, so it shuts down before that object
        // is destroyed.
        engine::Engine::Instance().Shutdown();
        render.reset();
        engine::RenderSettings::Reset();
    }
    virtual std::unique_ptr<engine::RenderSystem> MakeRenderSystem() {
        return engine::RenderSystem::CreateHeadless();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }

    // With the default angles the camera looks along +Z, so a cube at z = 10 is in front of one at
    // the origin; {0, 180, 0} turns it to look back along -Z.
    engine::Camera* MakeCamera(engine::Vector3 pos, engine::Vector3 euler = {0, 0, 0},
                               const char* name = "Camera") {
        engine::SceneObject* go = engine::SceneObject::Create(name);
        go->GetTransform()->SetPosition(pos);
        go->GetTransform()->SetRotation(engine::Quat::Euler(euler));
        return go->AddComponent<engine::Camera>();
    }
    // A unit cube with a mesh of its own.
    engine::MeshRenderer* MakeCube(engine::Vector3 pos, const char* name = "Cube") {
        engine::SceneObject* go = engine::SceneObject::Create(name);
        go->GetTransform()->SetPosition(pos);
        go->AddComponent<engine::MeshFilter>()->SetOwnedMesh(engine::Mesh::CreateBox());
        return go->AddComponent<engine::MeshRenderer>();
    }

    std::unique_ptr<engine::RenderSystem> render;
};

using testsupport::OffscreenContext;

}  // namespace rendertest
