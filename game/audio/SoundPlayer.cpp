/*
 * Passes sound requests by name to the one registered SoundSystem, and reads and writes the two
 * switches in the preference store. SoundSystem::WhenCreated registers itself through Initialize;
 * before that, requests do nothing, except that PlayCoroSoundFX still runs its completion. Writing
 * a switch does not raise the events: living SoundFx copies refresh their mute when InvokeEvents
 * is called.
 */
#include "game/audio/SoundPlayer.h"

#include <algorithm>
#include <cctype>

#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "game/audio/BackgroundMusic.h"
#include "game/audio/SoundSystem.h"

namespace game {

engine::Event<> SoundPlayer::UpdateSound;
engine::Event<> SoundPlayer::UpdateMusic;
engine::Ref<SoundSystem> SoundPlayer::_system;

namespace {
// True for an empty name too, since all_of holds on an empty range. The cast matters because
// isspace is undefined for negative char values.
bool IsBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}
}  // namespace

SoundSystem* SoundPlayer::Ready(std::string_view name) {
    if (IsBlank(name)) return nullptr;
    return _system.Get();
}

void SoundPlayer::PlaySoundFx(std::string_view soundName) {
    if (SoundSystem* s = Ready(soundName)) s->PlaySoundFx(soundName);
}

void SoundPlayer::PlayLoopFX(std::string_view soundName) {
    if (SoundSystem* s = Ready(soundName)) s->PlayLoopFx(soundName);
}

void SoundPlayer::StopLoopFX(std::string_view soundName) {
    if (SoundSystem* s = Ready(soundName)) s->StopLoop(soundName);
}

// The result points into the system's own table, so use it at once and don't keep it past a
// rebuild in WhenCreated.
const SoundContainer* SoundPlayer::GetContainer(std::string_view name) {
    SoundSystem* s = _system.Get();
    return s ? s->GetRandomContainer(name) : nullptr;
}

void SoundPlayer::PlayCoroSoundFX(std::string_view name, std::function<void()> onComplete) {
    SoundSystem* s = _system.Get();
    if (!s) {
        // Completes at once, so a caller that waits for the sound to end is not left hanging.
        if (onComplete) onComplete();
        return;
    }
    s->PlayWithEndAction(name, std::move(onComplete));
}

void SoundPlayer::PlayNotRepeatSoundFx(std::string_view soundName) {
    if (SoundSystem* s = Ready(soundName)) s->PlayNotRepeatSoundFx(soundName);
}

void SoundPlayer::PlayNotPlaying(std::string_view soundName) {
    if (SoundSystem* s = Ready(soundName)) s->PlayNotPlaying(soundName);
}

bool SoundPlayer::SoundEnabled() {
    // A missing key reads as 1, so sound starts switched on; a stored value other than 1 counts as
    // off.
    return engine::Preferences::GetInt(SoundActiveKey, 1) == 1;
}

void SoundPlayer::SetSoundEnabled(bool enabled) {
    engine::Preferences::SetInt(SoundActiveKey, enabled ? 1 : 0);
}

bool SoundPlayer::MusicEnabled() {
    return engine::Preferences::GetInt(MusicActiveKey, 1) == 1;
}

void SoundPlayer::SetMusicEnabled(bool enabled) {
    engine::Preferences::SetInt(MusicActiveKey, enabled ? 1 : 0);
    if (BackgroundMusic* music = engine::FindFirst<BackgroundMusic>()) music->SetMute(!enabled);
}

void SoundPlayer::InvokeEvents() {
    UpdateMusic.Invoke();
    UpdateSound.Invoke();
}

void SoundPlayer::Initialize() {
    Initialize(engine::FindFirst<SoundSystem>());
}

void SoundPlayer::Initialize(SoundSystem* system) {
    // Replaces the system registered before; null puts the player back to silence.
    _system.Reset(system);
}

SoundSystem* SoundPlayer::System() {
    return _system.Get();
}

}  // namespace game
