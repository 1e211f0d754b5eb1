// Shared fixture of the render tests: a fresh engine, scene and headless render system per test,
// assets from the game's asset folder, and an offscreen GL context for the pixel tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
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

namespace rendertest {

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
        render = MakeRenderSystem();
        engine::Engine::Instance().AddSubsystem(render.get());
    }
    void TearDown() override {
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

// A hidden SDL window with a GL 3.3 core or GLES 3.0 context (SDL's offscreen driver when there is no
// display). Throws when no context can be made.
class OffscreenContext {
  public:
    OffscreenContext(bool gles, int width, int height) {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        _window = SDL_CreateWindow("render test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!_window) throw std::runtime_error(SDL_GetError());
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            SDL_DestroyWindow(_window);
            throw std::runtime_error(SDL_GetError());
        }
        SDL_GL_MakeCurrent(_window, _context);
    }
    ~OffscreenContext() {
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* Window() const { return _window; }

  private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
};

}  // namespace rendertest
