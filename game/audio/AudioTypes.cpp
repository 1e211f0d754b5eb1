/*
 * Registers the game's audio classes with the engine's reflection, apart from the engine's own
 * audio types, which game::RegisterAllTypes registers earlier.
 */
#include "game/audio/AudioTypes.h"

#include "game/audio/BackgroundMusic.h"
#include "game/audio/SoundConfig.h"
#include "game/audio/SoundFx.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/Vibration.h"

namespace game {

void RegisterAudioTypes() {
    engine::RegisterType<SoundContainer>();
    engine::RegisterType<SoundConfig>();
    engine::RegisterType<SoundFx>();
    engine::RegisterType<SoundSystem>();
    engine::RegisterType<BackgroundMusic>();
    engine::RegisterType<DesktopVibration>();
    engine::RegisterType<VibrationConfig>();
}

}  // namespace game
