// BackgroundMusic: the scene's music, played by the audio source on the same object (a looping
// source on the music channel) and muted while the music switch is off.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace game {

class BackgroundMusic : public engine::Behaviour {
  public:
    SS_CLASS(BackgroundMusic, engine::Behaviour)
    SS_FIELDS()

    static BackgroundMusic* Instance() { return _instance.Get(); }

    engine::AudioSource* Source() const { return GetComponent<engine::AudioSource>(); }
    void SetMute(bool mute);

    void WhenCreated() override;
    void WhenDestroyed() override;

  private:
    void FollowMusicSwitch();
    static engine::Ref<BackgroundMusic> _instance;
};

}  // namespace game
