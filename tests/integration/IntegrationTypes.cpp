/*
 * Implements the behaviours that test scenes use to push bodies, react to impacts and answer
 * clicks, and registers them after the game's own types; the impact and click hooks leave counters
 * for tests to read.
 */
#include "tests/integration/IntegrationTypes.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/audio/SoundPlayer.h"
#include "tests/integration/IntegrationFixture.h"

namespace integ {

void RandomPush::AtFirstFrame() {
    if (auto* rb = GetComponent<engine::Rigidbody>())
        rb->SetVelocity({engine::Random::Range(-_speed, _speed), 0, engine::Random::Range(-_speed, _speed)});
}

void DestroyOnImpact::ContactBegins(const engine::Collision&) {
    ++impacts;
    // Later impacts are still counted, but disarming first means destruction is requested once per
    // arming.
    if (!_armed) return;
    _armed = false;
    engine::Object::Destroy(_root.Get());
}

void ClickReceiver::Clicked() {
    ++clicks;
    game::SoundPlayer::PlaySoundFx("Click");
    // Without a button the click still counts and sounds, but no tween starts.
    if (engine::SceneObject* b = _button.Get())
        engine::Tween::Scale(b->GetTransform(), _bounceScale, _bounceTime).OnComplete([this] {
            ++tweensCompleted;
        });
}

void RegisterAllTypesForTests() {
    game::RegisterAllTypes();
    engine::RegisterType<RandomPush>();
    engine::RegisterType<VisibilityCounter>();
    engine::RegisterType<DestroyOnImpact>();
    engine::RegisterType<ClickReceiver>();
}

}  // namespace integ
