#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct State {
    bool initialized = false;  // Initialize ran (whether or not a device opened)
    bool open = false;         // the mixer is open on some driver
    bool paused = false;
    bool mixInit = false;
    AudioOptions options;
    std::string driver;
    std::vector<AudioSource*> owners;   // per mixer channel: the source that started it
    std::vector<AudioSource*> playing;  // sources whose clocks run
};
State& S() {
    static State s;
    return s;
}

// One attempt at opening the device on `driver` (null: SDL's choice, which honours
// SDL_AUDIODRIVER). On failure everything it did is undone and `error` says why.
bool TryOpen(const char* driver, const AudioOptions& o, std::string& error) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ok) {
        error = SDL_GetError();
    } else if (Mix_OpenAudio(o.frequency, MIX_DEFAULT_FORMAT, 2, o.chunkSize) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ok = false;
    }
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return ok;
}

// The app going to the background (or coming back) holds and resumes every voice.
void WhenAppPaused(bool paused) {
    AudioSystem::SetPaused(paused);
}

void ResizeOwners(int n) {
    S().owners.resize(static_cast<size_t>(std::max(n, 0)), nullptr);
}

}  // namespace

AudioSystem& AudioSystem::Hook() {
    static AudioSystem hook;
    return hook;
}

bool AudioSystem::Initialize(const AudioOptions& options) {
    State& s = S();
    if (s.initialized) Shutdown();
    s.options = options;
    s.initialized = true;
    s.paused = false;
    if (!options.openDevice) {
        // Nothing to open, so nothing to wait for at exit; sources still keep their clocks.
        s.open = false;
        s.driver.clear();
        SS_LOG_INFO("audio: no device opened (headless run); sounds are timed, not heard");
        Engine::Instance().Install(Hook(), SubsystemPhase::Audio);
        ApplicationEvents::PauseChanged.Add(&WhenAppPaused);
        return true;
    }
    const int got = Mix_Init(MIX_INIT_OGG);
    s.mixInit = true;
    if ((got & MIX_INIT_OGG) == 0)
        SS_LOG_WARN("audio: OGG decoding is unavailable ({}); WAV still plays", Mix_GetError());

    std::string error;
    if (options.headless) {
        s.open = TryOpen("dummy", options, error);
    } else {
        s.open = TryOpen(nullptr, options, error);
        if (!s.open) {
            SS_LOG_WARN(
                "audio: the sound device did not open ({}); using the dummy driver, nothing will be heard",
                error);
            s.open = TryOpen("dummy", options, error);
        }
    }
    if (!s.open) {
        SS_LOG_ERROR("audio: no audio driver could be opened ({}); the game runs silent", error);
        s.driver.clear();
    } else {
        const char* d = SDL_GetCurrentAudioDriver();
        s.driver = d ? d : "";
        const int n = std::clamp(options.channels, 2, kMaxChannels);
        ResizeOwners(Mix_AllocateChannels(n));
        Mix_ReserveChannels(1);  // channel 0 belongs to the music
        // SDL_mixer marks a paused channel with the tick count of the pause, so a pause in SDL's
        // first millisecond (tick 0) would not hold. Let the clock pass zero before anything plays.
        while (SDL_GetTicks64() == 0) SDL_Delay(1);
        SS_LOG_INFO("audio: opened on the '{}' driver, {} Hz, {} channels", s.driver, options.frequency, n);
    }
    Engine::Instance().Install(Hook(), SubsystemPhase::Audio);
    ApplicationEvents::PauseChanged.Add(&WhenAppPaused);
    return s.open;
}

void AudioSystem::Shutdown() {
    State& s = S();
    if (!s.initialized) return;
    std::vector<AudioSource*> playing = s.playing;
    for (AudioSource* src : playing) src->Stop();
    s.playing.clear();
    if (s.open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (s.mixInit) Mix_Quit();
    s.owners.clear();
    s.open = s.initialized = s.paused = s.mixInit = false;
    s.driver.clear();
    Engine::Instance().Uninstall(Hook());
    ApplicationEvents::PauseChanged.Remove(&WhenAppPaused);
}

bool AudioSystem::IsTimingOnly() {
    return S().initialized && !S().options.openDevice;
}

bool AudioSystem::EnsureOpen() {
    if (S().initialized) return S().open;
    SS_LOG_INFO("audio: opening the device on first use");
    return Initialize(S().options);
}

bool AudioSystem::IsOpen() {
    return S().open;
}
bool AudioSystem::IsInitialized() {
    return S().initialized;
}
const std::string& AudioSystem::DriverName() {
    return S().driver;
}
bool AudioSystem::IsPaused() {
    return S().paused;
}
int AudioSystem::ActiveVoices() {
    return static_cast<int>(S().playing.size());
}
int AudioSystem::AllocatedChannels() {
    return static_cast<int>(S().owners.size());
}

void AudioSystem::SetPaused(bool paused) {
    State& s = S();
    if (s.paused == paused) return;
    s.paused = paused;
    if (!s.open) return;
    if (paused) {
        Mix_Pause(-1);
        return;
    }
    Mix_Resume(-1);
    // Sources paused on their own stay paused.
    for (AudioSource* src : s.playing)
        if (src->IsPaused() && src->Channel() >= 0) Mix_Pause(src->Channel());
}

void AudioSystem::Update(float unscaledDeltaTime) {
    State& s = S();
    if (s.paused || s.playing.empty()) return;
    // Advance may stop (and unlist) a source: walk a copy, kept between frames so it never allocates.
    static std::vector<AudioSource*> playing;
    playing.assign(s.playing.begin(), s.playing.end());
    for (AudioSource* src : playing)
        if (std::find(s.playing.begin(), s.playing.end(), src) != s.playing.end())
            src->Advance(unscaledDeltaTime);
}

void AudioSystem::OnFrameEnd() {
    Update(Time::UnscaledDeltaTime());
}

void AudioSystem::OnShutdown() {
    Shutdown();
}

int AudioSystem::StartChannel(AudioSource* src, AudioClip* clip, bool loop, bool music) {
    State& s = S();
    if (!s.open || !clip || !clip->IsValid()) return -1;
    const int loops = loop ? -1 : 0;
    int ch = Mix_PlayChannel(music ? kMusicChannel : -1, clip->Chunk(), loops);
    while (ch < 0 && !music && AllocatedChannels() < kMaxChannels) {
        // Every channel is busy: many sounds overlap, so make room rather than drop this one.
        ResizeOwners(Mix_AllocateChannels(std::min(AllocatedChannels() * 2, kMaxChannels)));
        ch = Mix_PlayChannel(-1, clip->Chunk(), loops);
    }
    if (ch < 0) {
        SS_LOG_DEBUG("audio: no free channel for '{}' ({})", clip->Name(), Mix_GetError());
        return -1;
    }
    if (static_cast<size_t>(ch) >= s.owners.size()) ResizeOwners(ch + 1);
    AudioSource*& owner = s.owners[static_cast<size_t>(ch)];
    if (owner && owner != src) owner->ChannelTaken();
    owner = src;
    return ch;
}

void AudioSystem::StopChannel(AudioSource* src, int channel) {
    State& s = S();
    if (!s.open || channel < 0 || static_cast<size_t>(channel) >= s.owners.size()) return;
    if (s.owners[static_cast<size_t>(channel)] != src) return;
    Mix_HaltChannel(channel);
    s.owners[static_cast<size_t>(channel)] = nullptr;
}

void AudioSystem::ApplyVolume(int channel, float volume, bool mute) {
    if (!S().open || channel < 0) return;
    Mix_Volume(channel, mute ? 0 : static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

void AudioSystem::PauseChannel(int channel, bool paused) {
    if (!S().open || channel < 0) return;
    if (paused)
        Mix_Pause(channel);
    else if (!S().paused)
        Mix_Resume(channel);
}

void AudioSystem::AddPlaying(AudioSource* src) {
    if (src->_listed) return;
    S().playing.push_back(src);
    src->_listed = true;
}

void AudioSystem::RemovePlaying(AudioSource* src) {
    if (!src->_listed) return;
    auto& p = S().playing;
    p.erase(std::remove(p.begin(), p.end(), src), p.end());
    src->_listed = false;
}

}  // namespace engine
