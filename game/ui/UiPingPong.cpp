/*
 * Moves the element between its start position and the start plus _offset along a cosine of
 * unscaled time.
 */
#include "game/ui/UiPingPong.h"

#include <cmath>

#include "engine/core/Time.h"

namespace game {

void UiPingPong::WhenEnabled() {
    // Recorded once: a later enabling may find the element in mid-swing, and taking that position
    // would shift the whole path.
    if (auto* r = GetComponent<engine::UiRect>(); r && !_hasStart) {
        _start = r->AnchoredPosition();
        _hasStart = true;
    }
    _startTime = engine::Time::UnscaledTime();
}

void UiPingPong::EachFrame() {
    auto* r = GetComponent<engine::UiRect>();
    if (!r || _period <= 0) return;
    const double t = (engine::Time::UnscaledTime() - _startTime) / _period;
    // k goes from 0 to 1 and back in one period: with 1.5 seconds it is 0.5 at 0.375 and 1 at
    // 0.75.
    const float k = static_cast<float>(0.5 - 0.5 * std::cos(t * 2.0 * 3.14159265358979));
    r->SetAnchoredPosition(_start + _offset * k);
}

}  // namespace game
