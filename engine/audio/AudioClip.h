// AudioClip: a decoded sound (WAV or OGG) ready to be mixed.
//
// Index
//   AudioClip::FromBytes   decodes file bytes (through SDL RWops); broken data gives an empty clip
//   AudioClip::Load        Resources lookup by path ("Sounds/Click") with a warning when missing
//   Length / IsValid       duration in seconds; false for a clip that failed to decode
//
// Clips are assets: "Sounds/Click" finds Sounds/Click.wav or .ogg under the resource folders (the
// loaders are registered by RegisterAudioTypes). A file that cannot be decoded still yields a clip
// object, empty and silent, so a sound library that lists it keeps loading and that entry plays
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

struct Mix_Chunk;

namespace engine {

class AudioClip : public Object {
  public:
    SS_CLASS(AudioClip, Object)
    SS_FIELDS()

    AudioClip() = default;
    ~AudioClip() override;

    // Decodes `bytes` into the mixer's format. `source` names the file in messages. Opens the audio
    // system if needed. On failure logs a warning and returns an empty (silent) clip.
    static AudioClip* FromBytes(const std::vector<uint8_t>& bytes, const std::string& source);
    // The clip asset at `path` (without extension), or null with a warning naming the path.
    static AudioClip* Load(std::string_view path);

    float Length() const { return _length; }  // seconds; 0 for an empty clip
    // Playable: decoded for the mixer, or (no audio device) timed from its file.
    bool IsValid() const { return _chunk != nullptr || _length > 0; }
    size_t SampleFrames() const { return _frames; }
    Mix_Chunk* Chunk() const { return _chunk; }  // for the audio system

  private:
    // Without a device: only the length of a WAV file is read.
    static AudioClip* Timed(const std::vector<uint8_t>& bytes, const std::string& source);
    Mix_Chunk* _chunk = nullptr;
    float _length = 0;
    size_t _frames = 0;
};

}  // namespace engine
