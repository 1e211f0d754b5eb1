/*
 * Keeps a playback clock in frame time beside an optional mixer channel. Play starts both, Advance
 * moves the clock until it wraps or ends, and Stop clears them. With channel -1 the source is
 * silent but still counts as playing until its length has passed.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

void AudioSource::SetClip(AudioClip* clip) {
    if (clip == _clip.Get()) return;
    if (_playing) Stop();
    _clip.Reset(clip);
}

void AudioSource::SetVolume(float volume) {
    // NaN would slip through clamp, so a non-finite volume becomes 0; even +infinity gives
    // silence, not 1.
    _volume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    AudioSystem::ApplyVolume(_channel, _volume, _mute);
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    AudioSystem::ApplyVolume(_channel, _volume, _mute);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        SS_LOG_WARN("audio: cannot play the disabled audio source on '{}'",
                    GetSceneObject() ? GetSceneObject()->Name() : std::string("?"));
        return;
    }
    // Halts the old voice first; otherwise a restart could leave it sounding beside the new one.
    if (_channel >= 0) AudioSystem::StopChannel(this, _channel);
    _channel = -1;
    _paused = false;
    AudioClip* clip = _clip.Get();
    if (!clip || !clip->IsValid() || clip->Length() <= 0) {
        _playing = false;
        AudioSystem::RemovePlaying(this);
        return;
    }
    _playing = true;
    _position = 0;
    _length = clip->Length();
    _startFrame = Time::FrameCount();
    _channel = AudioSystem::StartChannel(this, clip, _loop, _music);
    // A mixer channel keeps the volume its last user set, so each start must set it again.
    AudioSystem::ApplyVolume(_channel, std::clamp(_volume, 0.0f, 1.0f), _mute);
    AudioSystem::AddPlaying(this);
}

void AudioSource::Stop() {
    if (_channel >= 0) AudioSystem::StopChannel(this, _channel);
    _channel = -1;
    _playing = false;
    _paused = false;
    _position = 0;
    AudioSystem::RemovePlaying(this);
}

void AudioSource::Pause() {
    if (!_playing || _paused) return;
    _paused = true;
    AudioSystem::PauseChannel(_channel, true);
}

void AudioSource::UnPause() {
    if (!_playing || !_paused) return;
    _paused = false;
    AudioSystem::PauseChannel(_channel, false);
}

void AudioSource::Advance(double dt) {
    if (!_playing || _paused) return;
    if (!_clip) {  // the clip asset went away under us
        Stop();
        return;
    }
    if (Time::FrameCount() == _startFrame) return;
    _position += dt;
    if (_position < _length) return;
    // Keeps the overshoot: with a 2 s clip, position 2.1 wraps to 0.1, so loops do not drift.
    if (_loop)
        _position = std::fmod(_position, _length);
    else
        Stop();
}

void AudioSource::ChannelTaken() {
    // Drops only the channel: the clock runs on, and a later Stop cannot halt the new owner's
    // sound.
    _channel = -1;
}

void AudioSource::WhenEnabled() {
    if (_playWhenEnabled && !_playing) Play();
}

void AudioSource::WhenDisabled() {
    Stop();
}

void AudioSource::WhenDestroyed() {
    Stop();
}

}  // namespace engine
