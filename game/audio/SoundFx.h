// SoundFx: the component of the sound object template. Each one-shot sound is a copy of the
// template that removes itself 0.1 s after its clip, or goes back to its sound system's idle
// copies then (PlayOnce); loops live until stopped.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace game {

class SoundFx : public engine::Behaviour {
  public:
    SS_CLASS(SoundFx, engine::Behaviour)
    SS_FIELDS(AudioSource)

    static constexpr float kDestroyAfterClip = 0.1f;  // seconds past the clip's end

    // The audio source on the same object (set in the editor, or found on the object).
    engine::Ref<engine::AudioSource> AudioSource;

    void Play(engine::AudioClip* clip, float volume);  // one shot: plays, then removes the object
    void Play(engine::AudioClip* clip);                // keeps the source's volume and looping
    // One shot that stays: the sound system takes it back when the clip is over. Returns the
    // seconds until then.
    float PlayOnce(engine::AudioClip* clip, float volume);
    // Back to what a fresh copy of `original` is: its source's settings, silent.
    void ResetTo(const SoundFx& original);
    // Grows with each use of a reused copy: a holder of an earlier use can tell it is over.
    uint32_t Use() const { return _use; }
    void BeginUse() { ++_use; }
    void PlayLoop(engine::AudioClip* clip, float volume);
    void StopLoop();
    void KillSoundFx();

    void WhenCreated() override;
    void WhenDestroyed() override;

  private:
    void ApplySoundSwitch();  // mute follows the sound effects switch
    engine::AudioSource* Source();
    uint32_t _use = 0;
};

}  // namespace game
