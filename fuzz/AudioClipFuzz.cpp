// Feeds arbitrary bytes to the audio clip decoder (WAV and OGG through SDL2_mixer): a clip or an
// empty clip, never a crash or a sanitizer report.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::AudioOptions o;
        o.headless = true;
        engine::AudioSystem::Initialize(o);
        return true;
    }();
    (void)init;
    std::vector<uint8_t> bytes(data, data + size);
    engine::AudioClip* clip = engine::AudioClip::FromBytes(bytes, "fuzz.wav");
    if (clip) engine::Object::DestroyImmediate(clip);
    return 0;
}
