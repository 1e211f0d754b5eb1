// Fixture of the animation tests: the interface fixture plus the animation and tween systems.
#pragma once

#include "../ui/UiTestSupport.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"

namespace animtest {

class AnimFixture : public uitest::UiFixture {
  protected:
    void SetUp() override {
        engine::RegisterAnimTypes();
        UiFixture::SetUp();
    }
    void InstallMore() override {
        engine::Engine::Instance().Install(engine::AnimationSystem::Instance(),
                                           engine::SubsystemPhase::Animation);
        engine::Engine::Instance().Install(engine::TweenSystem::Instance(), engine::SubsystemPhase::Tweens);
    }
};

}  // namespace animtest
