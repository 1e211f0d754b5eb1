/*
 * Forces loaded sound volumes into the permitted range, warning about each one it changes.
 */
#include "game/audio/SoundConfig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace game {

void SoundConfig::OnLoaded() {
    for (SoundContainer& c : _sounds) {
        // NaN compares false with both bounds and would slip through the clamp, so it becomes the
        // maximum first, as does either infinity.
        const float v = std::isfinite(c.Volume) ? c.Volume : SoundContainer::kMaxVolume;
        const float clamped = std::clamp(v, SoundContainer::kMinVolume, SoundContainer::kMaxVolume);
        if (clamped != c.Volume)
            SS_LOG_WARN("SoundConfig: sound '{}' has volume {} outside [{}, {}]; using {}", c.Key, c.Volume,
                        SoundContainer::kMinVolume, SoundContainer::kMaxVolume, clamped);
        c.Volume = clamped;
    }
}

}  // namespace game
