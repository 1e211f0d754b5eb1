#include "tests/integration/IntegrationTypes.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioModule.h"
#include "engine/camera/CameraModule.h"
#include "engine/core/CoreModule.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/AudioTypes.h"
#include "game/combat/CombatPhysicsTypes.h"
#include "game/core/config/CoreGameTypes.h"
#include "game/persistence/PersistenceModule.h"
#include "game/toolkit/ToolkitPhysicsTypes.h"
#include "game/toolkit/TriggerActionTypes.h"
#include "game/ui/ValueViewTypes.h"
#include "engine/anim/Tween.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundPlayer.h"
#include "tests/integration/IntegrationFixture.h"

namespace integ {

void RandomPush::Start() {
    if (auto* rb = GetComponent<engine::Rigidbody>())
        rb->SetVelocity({engine::Random::Range(-_speed, _speed), 0, engine::Random::Range(-_speed, _speed)});
}

void DestroyOnImpact::OnCollisionEnter(const engine::Collision&) {
    ++impacts;
    if (!_armed) return;
    _armed = false;
    engine::Object::Destroy(_root.Get());
}

void ClickReceiver::Clicked() {
    ++clicks;
    game::SoundPlayer::PlaySoundFx("Click");
    if (engine::GameObject* b = _button.Get())
        engine::Tween::Scale(b->GetTransform(), _bounceScale, _bounceTime).OnComplete([this] { ++tweensCompleted; });
}

void RegisterAllTypesForTests() {
    // The list of app/Modules.cpp (RegisterAllTypes), which lives in the executable, not the library.
    engine::RegisterCoreTypes();
    game::RegisterCoreGameTypes();
    game::RegisterPersistenceTypes();
    game::RegisterTriggerActionTypes();
    game::RegisterValueViewTypes();
    game::RegisterCombatPhysicsTypes();
    game::RegisterToolkitPhysicsTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterRenderTypes();
    engine::RegisterCameraTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    engine::RegisterAudioTypes();
    game::RegisterAudioTypes();
    engine::RegisterType<RandomPush>();
    engine::RegisterType<VisibilityCounter>();
    engine::RegisterType<DestroyOnImpact>();
    engine::RegisterType<ClickReceiver>();
}

}  // namespace integ
