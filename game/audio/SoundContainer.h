// SoundContainer: one named entry of the sound library (a volume and the clips to pick from).
// ISoundLibrary: anything that lists sound containers (the SoundConfig asset).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflection.h"

namespace game {

struct SoundContainer : engine::Reflectable {
    SS_CLASS(SoundContainer, engine::Reflectable)
    SS_FIELDS(Key, Volume, Clips)

    static constexpr float kMinVolume = 0.0f;  // the editor limits Volume to this range
    static constexpr float kMaxVolume = 1.0f;

    std::string Key;  // the sound's name
    float Volume = 1.0f;
    std::vector<engine::Ref<engine::AudioClip>> Clips;  // entries may be empty
};

class ISoundLibrary {
  public:
    virtual ~ISoundLibrary() = default;
    virtual const std::vector<SoundContainer>& GetAllSound() const = 0;
};

}  // namespace game
