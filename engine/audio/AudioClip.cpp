/*
 * Turns sound file bytes into clips. FromBytes decodes through SDL_mixer when a device can be
 * opened and hands over to Timed when the audio system only keeps time. Both return a clip object
 * even on failure, then without chunk or length, so IsValid is what tells a silent clip apart;
 * Load alone can return null.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

AudioClip::~AudioClip() {
    // Freeing a chunk halts every channel still playing it; safe after the device closed.
    if (_chunk) Mix_FreeChunk(_chunk);
}

AudioClip* AudioClip::FromBytes(const std::vector<uint8_t>& bytes, const std::string& source) {
    // Empty input is left to the check below, so both modes give the same warning.
    if (!bytes.empty() && AudioSystem::IsTimingOnly()) return Timed(bytes, source);
    auto* clip = new AudioClip();
    if (bytes.empty()) {
        SS_LOG_WARN("audio clip '{}' is an empty file; it stays silent", source);
        return clip;
    }
    if (!AudioSystem::EnsureOpen()) {
        SS_LOG_WARN("audio clip '{}' stays silent: no audio device is open", source);
        return clip;
    }
    // The stream reads straight from `bytes` without a copy; decoding ends before this function
    // returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // Closed here, not by the mixer: some of its decoders leave the stream open when they fail.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!chunk) {
        SS_LOG_WARN("audio clip '{}' cannot be decoded ({}); it stays silent", source, Mix_GetError());
        return clip;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // The chunk has been converted to the mixer's output format, so that spec, not the file's,
    // gives the length: 16-bit stereo is 4 bytes a frame, and 176400 bytes at 44100 Hz last 1
    // second.
    const size_t frameBytes =
        static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
    const size_t frames = frameBytes ? chunk->alen / frameBytes : 0;
    if (frames == 0 || freq <= 0) {
        SS_LOG_WARN("audio clip '{}' holds no samples; it stays silent", source);
        Mix_FreeChunk(chunk);
        return clip;
    }
    clip->_chunk = chunk;
    clip->_frames = frames;
    clip->_length = static_cast<float>(static_cast<double>(frames) / freq);
    return clip;
}

AudioClip* AudioClip::Timed(const std::vector<uint8_t>& bytes, const std::string& source) {
    auto* clip = new AudioClip();
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        SS_LOG_WARN("audio clip '{}' cannot be timed without an audio device ({}); it stays silent", source,
                    SDL_GetError());
        return clip;
    }
    // Only the byte count in `length` is needed, so the samples go. With no chunk, IsValid relies
    // on the clip's length alone.
    SDL_FreeWAV(buffer);
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    clip->_frames = frameBytes ? length / frameBytes : 0;
    if (clip->_frames > 0 && spec.freq > 0)
        clip->_length = static_cast<float>(static_cast<double>(clip->_frames) / spec.freq);
    return clip;
}

AudioClip* AudioClip::Load(std::string_view path) {
    AudioClip* clip = Resources::Load<AudioClip>(path);
    if (!clip) SS_LOG_WARN("audio clip '{}' was not found (or is not a sound file)", path);
    return clip;
}

}  // namespace engine
