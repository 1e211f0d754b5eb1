/*
 * Builds an aiming mark as plain triangles in local units and reports the point at its centre.
 * Populate and ScreenPoint both use the middle of the same rectangle, so mark and aim point agree
 * even with an off-centre pivot. Ring and ticks reach out to half the shorter side, while the dot
 * has its own size.
 */
#include "engine/ui/Crosshair.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vector2 Crosshair::ScreenPoint() const {
    UiRect* rt = GetUiRect();
    if (!rt) return Vector2(GetTransform()->Position());
    rt->EnsureLayout();
    Rect r = rt->LocalRect();
    return Vector2(GetTransform()->TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0}));
}

void Crosshair::Populate(UiMeshBuilder& out, const PopulateContext&) {
    UiRect* rt = GetUiRect();
    if (!rt) return;
    Rect r = rt->LocalRect();
    engine::Color c = FinalColor();
    Vector2 centre = r.Center();
    float radius = std::min(r.width, r.height) * 0.5f;
    float t = std::max(0.5f, _thickness);
    // A band as thick as the radius would have no hole, so a 10 by 10 rectangle with thickness 6
    // (radius 5) gets no ring.
    if (_ring && radius > t) {
        int n = std::max(8, _segments);
        float outer = radius, inner = radius - t;
        for (int i = 0; i < n; ++i) {
            float a0 = static_cast<float>(i) / static_cast<float>(n) * 2 * Mathf::PI;
            float a1 = static_cast<float>(i + 1) / static_cast<float>(n) * 2 * Mathf::PI;
            Vector2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
            UiVertex o0{centre + d0 * outer, {0.5f, 0.5f}, c}, o1{centre + d1 * outer, {0.5f, 0.5f}, c};
            UiVertex i0{centre + d0 * inner, {0.5f, 0.5f}, c}, i1{centre + d1 * inner, {0.5f, 0.5f}, c};
            out.Triangle(o0, o1, i1);
            out.Triangle(o0, i1, i0);
        }
    }
    if (_ticks) {
        // With radius 40 and gap 12, each tick is 28 long; a gap that reaches the radius drops all
        // four.
        float len = radius - _gap;
        if (len > 0) {
            float h = t * 0.5f;
            out.Quad({centre.x - h, centre.y + _gap}, {centre.x + h, centre.y + radius}, {0, 0}, {1, 1}, c);
            out.Quad({centre.x - h, centre.y - radius}, {centre.x + h, centre.y - _gap}, {0, 0}, {1, 1}, c);
            out.Quad({centre.x + _gap, centre.y - h}, {centre.x + radius, centre.y + h}, {0, 0}, {1, 1}, c);
            out.Quad({centre.x - radius, centre.y - h}, {centre.x - _gap, centre.y + h}, {0, 0}, {1, 1}, c);
        }
    }
    if (_dot && _dotSize > 0) {
        float h = _dotSize * 0.5f;
        out.Quad(centre - Vector2(h), centre + Vector2(h), {0, 0}, {1, 1}, c);
    }
}

}  // namespace engine
