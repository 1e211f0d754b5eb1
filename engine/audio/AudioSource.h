// AudioSource: plays an AudioClip from a scene object.
//
// Index
//   fields          _clip, _volume, _mute, _loop, _playWhenEnabled, _music (play on the music channel)
//   Play / Stop     (re)start from the beginning / stop
//   Pause / UnPause hold and continue
//   IsPlaying       true from Play until the clip's length has passed (forever when looping)
//   Time            seconds played of the current clip
//
// Volume and mute apply at once, also to a sound already playing. A source without a clip (or with
// an empty clip) plays nothing and is not playing. Disabling or destroying the source stops it.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Behaviour {
  public:
    SS_CLASS(AudioSource, Behaviour)
    SS_FIELDS(_clip, _volume, _mute, _loop, _playWhenEnabled, _music)
    SS_METHOD_LIST(b.template Method<&Self::Play>("Play"); b.template Method<&Self::Stop>("Stop");)

    AudioClip* Clip() const { return _clip.Get(); }
    void SetClip(AudioClip* clip);  // stops the current sound when the clip changes
    float Volume() const { return _volume; }
    void SetVolume(float volume);  // clamped to [0, 1]
    bool Mute() const { return _mute; }
    void SetMute(bool mute);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);  // takes effect at the next Play
    bool PlayWhenEnabled() const { return _playWhenEnabled; }
    void SetPlayWhenEnabled(bool v) { _playWhenEnabled = v; }
    bool IsMusic() const { return _music; }
    void SetMusic(bool music) { _music = music; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _playing && _paused; }
    float Time() const { return static_cast<float>(_position); }
    int Channel() const { return _channel; }  // mixer channel, -1 when silent or stopped

    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    friend class AudioSystem;
    void Advance(double dt);  // from AudioSystem::Update
    void ChannelTaken();      // another source took over our mixer channel

    Ref<AudioClip> _clip;
    float _volume = 1.0f;
    bool _mute = false;
    bool _loop = false;
    bool _playWhenEnabled = true;
    bool _music = false;

    bool _playing = false;
    bool _paused = false;
    bool _listed = false;  // in the audio system's list of playing sources
    int _channel = -1;
    double _position = 0;
    double _length = 0;
    int64_t _startFrame = -1;  // the frame Play was called in does not count as played time
};

}  // namespace engine
