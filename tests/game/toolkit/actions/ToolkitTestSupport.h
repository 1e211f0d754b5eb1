// Fixture of the toolkit and view tests: a fresh engine and scene with input, UI, animation and
// tween systems and the toolkit's types.
#pragma once

#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/UiSystem.h"
#include "game/toolkit/TriggerActionTypes.h"
#include "game/ui/ValueViewTypes.h"

namespace toolkittest {

class GameUiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterCoreTypes();
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        engine::RegisterAnimTypes();
        game::RegisterTriggerActionTypes();
        game::RegisterValueViewTypes();
        engine::EngineOptions o;
        o.seed = 11;
        engine::Engine::Instance().Initialize(o);
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        engine::SceneLoader::CreateScene("Test");
        engine::Screen::SetSize(1080, 1920);
        engine::Engine::Instance().AddSubsystem(&engine::InputSystem::Instance());
        engine::UiSystem::Install();
        engine::AnimationSystem::Install();
    }
    void TearDown() override {
        engine::Engine::Instance().Shutdown();
        engine::UiBatch::Current().Clear();
        engine::Time::SetTimeScale(1.0f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
    template <class T>
    T* Make(const char* name = "Obj") {
        return engine::SceneObject::Create(name)->AddComponent<T>();
    }
};

}  // namespace toolkittest
