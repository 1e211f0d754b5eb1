/*
 * Supports a virtual camera: gives it the player to follow, warps it back to its start, drives its
 * noise gain during a shake and fixes its height. Player and shake requests arrive through
 * EventManager, and the subscriptions are kept in a disposal object that is released on
 * destruction. One shake at a time is tracked by the _shake handle, which starting, stopping and
 * finishing all keep up to date.
 */
#include "game/gameplay/camera/VirtualCameraHelpers.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/player/Player.h"
#include "game/persistence/SaveSystem.h"

namespace game {

// Target setter ------------------------------------------------------------------------------------
void VirtualCameraTargetSetter::WhenCreated() {
    _virtualCamera = GetComponent<engine::VirtualCamera>();
    _disposal.Add(EventManager::Add(GenerateEnumEM::SetPlayer, this, &VirtualCameraTargetSetter::SetPlayer));
}

void VirtualCameraTargetSetter::WhenDestroyed() {
    _disposal.Dispose();
}

void VirtualCameraTargetSetter::SetPlayer(Player* player) {
    if (!player) return;
    if (engine::VirtualCamera* v = _virtualCamera.Get()) v->SetFollow(player->GetTransform());
}

// Position resetter --------------------------------------------------------------------------------
void VirtualCameraPositionResetter::WhenCreated() {
    _virtualCamera = GetComponent<engine::VirtualCamera>();
    _framingFollow = GetComponent<engine::FramingFollow>();
}

void VirtualCameraPositionResetter::AtFirstFrame() {
    // Overwrites whatever the two reflected fields held before the first frame.
    _startPos = GetTransform()->Position();
    _startRotation = GetTransform()->Rotation();
}

void VirtualCameraPositionResetter::ResetPosition() {
    GetTransform()->SetRotation(_startRotation);
    engine::FramingFollow* f = _framingFollow.Get();
    engine::VirtualCamera* v = _virtualCamera.Get();
    if (!f || !v) return;
    const engine::Vector3 p = GetTransform()->Position();
    // The rotation is written directly, but the shift goes through the follow as a warp, with
    // height left out: a start of (0, 0) and a present (3, 20) in x and z give (-3, 0, -20).
    f->OnTargetObjectWarped(*v, v->Follow(), {_startPos.x - p.x, 0, _startPos.z - p.z});
}

// Shake --------------------------------------------------------------------------------------------
bool PlayerDeathCameraShake::IsShakeEnabled() {
    return SaveSystem::Load<int32_t>(ShakeStateKey, 1) != 0;
}

void PlayerDeathCameraShake::SetShakeEnabled(bool on) {
    SaveSystem::Save<int32_t>(ShakeStateKey, on ? 1 : 0);
}

void PlayerDeathCameraShake::WhenCreated() {
    _virtualCamera = GetComponent<engine::VirtualCamera>();
    _noise = GetComponent<engine::CameraNoise>();
    SetAmplitude(0);
    _eventDisposal.Add(EventManager::Add(GameStatesEM::EndGame, this, &PlayerDeathCameraShake::StopShake));
    _eventDisposal.Add(EventManager::Add(CameraEM::StopShake, this, &PlayerDeathCameraShake::StopShake));
    _eventDisposal.Add(EventManager::Add(CameraEM::StartShake, this, &PlayerDeathCameraShake::StartShake));
}

void PlayerDeathCameraShake::WhenDestroyed() {
    _eventDisposal.Dispose();
}

void PlayerDeathCameraShake::SetAmplitude(float a) {
    if (engine::CameraNoise* n = _noise.Get()) n->SetAmplitudeGain(a);
}

void PlayerDeathCameraShake::StartShake() {
    // The running shake is ended before the setting is checked, so a start request with shakes
    // switched off still silences it.
    if (_shake) {
        SetAmplitude(0);
        StopRoutine(_shake);
        _shake = {};
    }
    // The player's switch in the settings turns every shake off.
    if (!IsShakeEnabled() || !IsActiveAndEnabled()) return;
    _shake = StartRoutine(Shake());
}

void PlayerDeathCameraShake::StopShake() {
    if (!_shake) return;
    StopRoutine(_shake);
    _shake = {};
    // A stopped routine does not reach its own final reset, so the gain must be zeroed here.
    SetAmplitude(0);
}

engine::Routine PlayerDeathCameraShake::Shake() {
    const float end = _ampliduteByRealTime.EndTime();
    float t = 0;
    // With an end time of 0.5 and frames of 0.25 s, the gain is set from the curve at 0 and 0.25,
    // then returned to zero.
    while (t < end) {
        SetAmplitude(_ampliduteByRealTime.Evaluate(t));
        co_await engine::NextFrame();
        // Real time: a paused or slowed game shakes at the same speed.
        t += engine::Time::UnscaledDeltaTime();
    }
    SetAmplitude(0);
    // Clearing the handle makes IsShaking false and lets a later StopShake return at once.
    _shake = {};
}

// Height lock --------------------------------------------------------------------------------------
void LockCameraY::PostPipelineStage(engine::VirtualCamera& vcam, engine::CameraStage stage,
                                    engine::CameraState& state, float deltaTime) {
    (void)vcam, (void)deltaTime;
    // Only the height is replaced, so x and z from the body stage stay; a disabled component
    // leaves the state alone.
    if (stage == engine::CameraStage::Body && IsActiveAndEnabled()) state.rawPosition.y = YPosition;
}

}  // namespace game
