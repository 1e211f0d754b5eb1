/*
 * Default pointer test: the local rectangle with its edges included; no UiRect, no hit.
 */
#include "engine/ui/Graphic.h"

namespace engine {

bool Graphic::HitTestLocal(Vector2 p) const {
    UiRect* rt = GetUiRect();
    if (!rt) return false;
    Rect r = rt->LocalRect();
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace engine
