// Safe-area anchors: a rectangle of the screen (pixels, origin bottom-left, e.g. Screen::SafeArea())
// as the anchors (0..1) that make an element stretched over the screen cover exactly that rectangle.
#pragma once

#include <utility>

#include "engine/core/Math.h"
#include "engine/render/Screen.h"

namespace engine {

inline std::pair<Vector2, Vector2> SafeAreaAnchors(Rect area, Vector2 screen) {
    if (screen.x <= 0 || screen.y <= 0) return {{0, 0}, {1, 1}};
    return {{area.x / screen.x, area.y / screen.y},
            {(area.x + area.width) / screen.x, (area.y + area.height) / screen.y}};
}

inline std::pair<Vector2, Vector2> SafeAreaAnchors() {
    return SafeAreaAnchors(Screen::SafeArea(),
                           {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
}

}  // namespace engine
