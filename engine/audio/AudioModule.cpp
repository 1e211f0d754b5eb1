/*
 * Makes clips and sources known to reflection, and sends .wav and .ogg files through one shared
 * loader that builds an AudioClip from the bytes and file name.
 */
#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"

namespace engine {

void RegisterAudioTypes() {
    RegisterType<AudioClip>();
    RegisterType<AudioSource>();
    auto loader = [](const std::string&, const std::string& file,
                     const std::vector<uint8_t>& bytes) -> Object* {
        return AudioClip::FromBytes(bytes, file);
    };
    Resources::RegisterLoader(".wav", loader);
    Resources::RegisterLoader(".ogg", loader);
}

}  // namespace engine
