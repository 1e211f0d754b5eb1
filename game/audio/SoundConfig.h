// SoundConfig: the game's sound library, a configuration asset ("Configs/SoundConfig").
#pragma once

#include <vector>

#include "game/audio/SoundContainer.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

class SoundConfig : public ObjectConfigBase, public ISoundLibrary {
  public:
    SS_CLASS(SoundConfig, ObjectConfigBase)
    SS_FIELDS(_sounds)

    const std::vector<SoundContainer>& GetAllSound() const override { return _sounds; }
    // Loading keeps every volume inside the editor's range.
    void OnLoaded() override;

    std::vector<SoundContainer>& SoundsForTests() { return _sounds; }

  private:
    std::vector<SoundContainer> _sounds;
};

}  // namespace game
