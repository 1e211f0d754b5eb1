// SoundPlayer: the one way the game plays sounds ("Click", "Win", ...), and the sound and music
// switches kept in the preference store. Every call is silent until a SoundSystem registered.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace game {

class SoundSystem;
struct SoundContainer;

class SoundPlayer {
  public:
    static constexpr const char* SoundActiveKey = "Sound_Enabled";
    static constexpr const char* MusicActiveKey = "Music_Enabled";

    static void PlaySoundFx(std::string_view soundName);
    static void PlayLoopFX(std::string_view soundName);
    static void StopLoopFX(std::string_view soundName);
    static const SoundContainer* GetContainer(std::string_view name);
    static void PlayCoroSoundFX(std::string_view name, std::function<void()> onComplete);
    static void PlayNotRepeatSoundFx(std::string_view soundName);
    static void PlayNotPlaying(std::string_view soundName);

    static bool SoundEnabled();
    static void SetSoundEnabled(bool enabled);
    static bool MusicEnabled();
    static void SetMusicEnabled(bool enabled);  // also mutes or unmutes the background music

    static void InvokeEvents();  // UpdateMusic, then UpdateSound

    static void Initialize();  // registers the sound system found in the scene
    static void Initialize(SoundSystem* system);
    static SoundSystem* System();

    static engine::Event<> UpdateSound;
    static engine::Event<> UpdateMusic;

  private:
    static SoundSystem* Ready(std::string_view name);  // the system when the name is worth playing
    static engine::Ref<SoundSystem> _system;
};

}  // namespace game
