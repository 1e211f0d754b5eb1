// SoundFx: the component of the sound object template. Each one-shot sound is a copy of the
// template that removes itself 0.1 s after its clip; loops live until stopped.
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
    void PlayLoop(engine::AudioClip* clip, float volume);
    void StopLoop();
    void KillSoundFx();

    void WhenCreated() override;
    void WhenDestroyed() override;

  private:
    void ApplySoundSwitch();  // mute follows the sound effects switch
    engine::AudioSource* Source();
};

}  // namespace game
