/*
 * Keeps the music source muted whenever the music switch is off, applying the switch at creation
 * and again on each update event until destruction.
 */
#include "game/audio/BackgroundMusic.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/audio/SoundPlayer.h"

namespace game {

engine::Ref<BackgroundMusic> BackgroundMusic::_instance;

void BackgroundMusic::WhenCreated() {
    // A component created later replaces the earlier one as the instance.
    _instance.Reset(this);
    if (!Source()) SS_LOG_WARN("BackgroundMusic on '{}' has no audio source", GetSceneObject()->Name());
    if (!SoundPlayer::MusicEnabled()) SetMute(true);
    // The music also follows SoundPlayer::InvokeEvents, like the sound objects do.
    SoundPlayer::UpdateMusic.Add(this, &BackgroundMusic::FollowMusicSwitch);
}

void BackgroundMusic::WhenDestroyed() {
    SoundPlayer::UpdateMusic.Remove(this, &BackgroundMusic::FollowMusicSwitch);
}

// Does nothing without an audio source, so an object that drew the warning at creation still
// works.
void BackgroundMusic::SetMute(bool mute) {
    if (engine::AudioSource* s = Source()) s->SetMute(mute);
}

void BackgroundMusic::FollowMusicSwitch() {
    SetMute(!SoundPlayer::MusicEnabled());
}

}  // namespace game
