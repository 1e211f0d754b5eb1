// Shared fixture of the interface and animation tests: a fresh engine and scene with the input and
// UI systems, assets from the game's asset folder and a 1080 x 1920 screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterCoreTypes();
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        engine::EngineOptions o;
        o.seed = 7;
        engine::Engine::Instance().Initialize(o);
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        engine::SceneLoader::CreateScene("Test");
        engine::Screen::SetSize(1080, 1920);
        engine::Screen::SetSafeArea({0, 0, 1080, 1920});
        // The module's systems at their places of the shipped frame (engine/app/Boot.cpp).
        engine::Engine::Instance().Install(engine::InputSystem::Instance(), engine::SubsystemPhase::Input);
        engine::Engine::Instance().Install(engine::UiSystem::Instance(), engine::SubsystemPhase::Ui);
        InstallMore();
        engine::EventSystem::Current().Reset();
    }
    // Further systems a test folder needs (the animation tests add theirs).
    virtual void InstallMore() {}
    void TearDown() override {
        engine::Engine::Instance().Shutdown();
        engine::UiBatch::Current().Clear();
        engine::Time::SetTimeScale(1.0f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
    // A screen-space canvas scaled from 1080 x 1920.
    engine::Canvas* MakeCanvas(const char* name = "Canvas") {
        engine::SceneObject* go = engine::SceneObject::Create(name);
        go->AddComponent<engine::UiRect>();
        go->AddComponent<engine::CanvasScaling>();
        return go->AddComponent<engine::Canvas>();
    }
    // An element under `parent` with anchors meeting at the parent's centre.
    engine::UiRect* MakeRect(engine::Component* parent, const char* name, engine::Vector2 size,
                             engine::Vector2 position = {0, 0}) {
        engine::SceneObject* go = engine::SceneObject::Create(name, parent->GetTransform());
        auto* rt = go->AddComponent<engine::UiRect>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        return rt;
    }
};

}  // namespace uitest
