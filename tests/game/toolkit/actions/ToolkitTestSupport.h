// Fixture of the toolkit and view tests: the booted game (tests/support/GameFixture.h) on a
// 1080 x 1920 screen with a scene of its own.
#pragma once

#include <gtest/gtest.h>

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
#include "game/toolkit/TriggerActionTypes.h"
#include "game/ui/ValueViewTypes.h"
#include "tests/support/GameFixture.h"

namespace toolkittest {

class GameUiFixture : public testsupport::GameFixture {
  protected:
    GameUiFixture() : GameFixture("toolkit") {
        seed = 11;
        screen = {1080, 1920};
    }
    void SetUp() override {
        GameFixture::SetUp();
        engine::SceneLoader::CreateScene("Test");
    }
    template <class T>
    T* Make(const char* name = "Obj") {
        return engine::SceneObject::Create(name)->AddComponent<T>();
    }
};

}  // namespace toolkittest
