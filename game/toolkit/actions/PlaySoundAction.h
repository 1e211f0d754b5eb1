// PlaySoundAction: plays a sound effect by name.
#pragma once

#include <string>

#include "game/audio/SoundPlayer.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class PlaySoundAction : public ActionBase {
  public:
    SS_CLASS(PlaySoundAction, ActionBase)
    SS_FIELDS(_clipName)
    void SetClipName(std::string n) { _clipName = std::move(n); }
    void Fire() override { SoundPlayer::PlaySoundFx(_clipName); }

  private:
    std::string _clipName;
};

}  // namespace game
