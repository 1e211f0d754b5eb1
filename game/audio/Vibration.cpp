/*
 * Buzzes through the first SDL haptic device that can rumble, opened on the first request and kept
 * until destruction. The static Vibration::VibratePeek finds the backend in the configuration and
 * forwards to it.
 */
#include "game/audio/Vibration.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace game {

DesktopVibration::~DesktopVibration() {
    if (_haptic) SDL_HapticClose(_haptic);
}

bool DesktopVibration::OpenDevice() {
    if (_triedOpen) return _haptic != nullptr;
    // Set before the search, so a failed one is not repeated on later buzzes; a device plugged in
    // afterwards is not noticed.
    _triedOpen = true;
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        SS_LOG_DEBUG("vibration: no haptic support ({})", SDL_GetError());
        return false;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            _haptic = h;
            SS_LOG_INFO("vibration: rumble on '{}'", SDL_HapticName(i) ? SDL_HapticName(i) : "?");
            return true;
        }
        // A device that can't rumble is closed before the next is tried.
        SDL_HapticClose(h);
    }
    return false;
}

void DesktopVibration::VibratePeek() {
    const float strength = std::clamp(_strength, 0.0f, 1.0f);
    // At least 1 ms: a negative duration would wrap to a huge unsigned value.
    const Uint32 ms = static_cast<Uint32>(std::max(_durationMs, 1));
    if (OpenDevice() && SDL_HapticRumblePlay(_haptic, strength, ms) == 0) return;
    SS_LOG_DEBUG("vibration: peek ({} ms at {})", ms, strength);
}

void Vibration::VibratePeek() {
    VibrationConfig* config = nullptr;
    try {
        config = VibrationConfig::Instance();
    } catch (const ConfigError& e) {
        // A broken configuration costs the buzz, not the caller's own work.
        SS_LOG_ERROR("vibration: {}", e.what());
        return;
    }
    IVibrationBackend* backend = config ? config->Vibration.Get() : nullptr;
    if (!backend) {
        SS_LOG_ERROR("VibrationConfig has no vibration backend; nothing vibrates");
        return;
    }
    backend->VibratePeek();
}

}  // namespace game
