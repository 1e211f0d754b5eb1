// AudioSystem: the audio device and the mixer's voices, over SDL2_mixer.
//
// Index
//   AudioOptions           device settings; `headless` opens SDL's dummy driver, `openDevice`
//                          false opens none at all (headless game runs: sources still keep time)
//   Initialize / Shutdown  open and close the device (falls back to the dummy driver on failure)
//   EnsureOpen             opens with the default options when nothing opened the device yet
//   IsOpen / DriverName    state of the device
//   SetPaused              the app going to the background: every voice holds, clocks stop
//                          (follows ApplicationEvents::PauseChanged by itself)
//   Update                 advances the playback clocks (the engine calls it once per frame)
//   ActiveVoices           number of sources currently playing
//
// Playback time is counted by the engine's unscaled frame time, not by the device: a source plays
// for its clip's length of game frames. That keeps headless runs (whose frames are faster than
// real time) repeatable and means "is playing" answers the same with or without a sound card.
// The audio system owns SDL's audio subsystem: the app must not pass SDL_INIT_AUDIO itself, or
// the fallback to the dummy driver cannot take effect. Channel 0 is kept for music; effects take any other
// channel, and more are allocated when many sounds overlap.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class AudioSource;
class AudioClip;

struct AudioOptions {
    bool headless = false;   // use the dummy driver (no sound card needed, nothing is heard)
    bool openDevice = true;  // false: no device and no mixer; clips are only timed, never heard
    int frequency = 44100;
    int chunkSize = 1024;  // device buffer in sample frames
    int channels = 32;     // initial mixing channels; grows when they are all busy
};

class AudioSystem final : public Subsystem {
  public:
    static constexpr int kMusicChannel = 0;
    static constexpr int kMaxChannels = 256;

    // Opens the device. When the chosen driver fails, logs the reason and opens the dummy driver;
    // returns false only if no driver could be opened (then everything stays silent, but sources
    // still keep time). Adds the per-frame hook to the engine.
    static bool Initialize(const AudioOptions& options = {});
    static void Shutdown();
    static bool EnsureOpen();
    static bool IsTimingOnly();  // initialized without a device (AudioOptions::openDevice false)
    static bool IsOpen();
    static bool IsInitialized();
    static const std::string& DriverName();  // "dummy", "pulseaudio", ... ; empty when closed

    static void SetPaused(bool paused);
    static bool IsPaused();

    static void Update(float unscaledDeltaTime);
    static int ActiveVoices();
    static int AllocatedChannels();

    // Subsystem hooks.
    const char* Name() const override { return "audio"; }
    void OnFrameEnd() override;
    void OnShutdown() override;

  private:
    friend class AudioSource;
    // Starts `clip` for `src` on a mixer channel; returns the channel or -1 (silent voice).
    static int StartChannel(AudioSource* src, AudioClip* clip, bool loop, bool music);
    static void StopChannel(AudioSource* src, int channel);
    static void ApplyVolume(int channel, float volume, bool mute);
    static void PauseChannel(int channel, bool paused);
    static void AddPlaying(AudioSource* src);
    static void RemovePlaying(AudioSource* src);
    static AudioSystem& Hook();
};

}  // namespace engine
