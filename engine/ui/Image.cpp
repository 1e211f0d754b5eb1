#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect Image::DrawRect() const {
    Rect r = GetUiRect() ? GetUiRect()->LocalRect() : Rect{};
    const Texture* t = _sprite.Get();
    if (_preserveAspect && t && t->Width() > 0 && t->Height() > 0 && r.width > 0 && r.height > 0) {
        float spriteAspect = static_cast<float>(t->Width()) / static_cast<float>(t->Height());
        float rectAspect = r.width / r.height;
        if (spriteAspect > rectAspect) {
            float h = r.width / spriteAspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        } else {
            float w = r.height * spriteAspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        }
    }
    return r;
}

void Image::Populate(UiMeshBuilder& out, const PopulateContext&) {
    Rect r = DrawRect();
    if (r.width <= 0 || r.height <= 0) return;
    engine::Color c = FinalColor();
    if (_type == Type::Sliced && _sprite) {
        PopulateSliced(out, r, c);
        return;
    }
    if (_type != Type::Filled) {
        out.Quad(r.Min(), r.Max(), {0, 0}, {1, 1}, c);
        return;
    }
    float f = _fillAmount;
    if (f <= 0.0f) return;
    switch (_fillMethod) {
        case FillMethod::Horizontal:
        case FillMethod::Vertical: {
            // Shrink the rectangle and its texture along one axis, from the chosen end.
            const int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
            const float size = axis == 0 ? r.width : r.height;
            Vector2 mn = r.Min(), mx = r.Max(), uv0{0, 0}, uv1{1, 1};
            if (_fillOrigin == 1) {
                mn[axis] = mx[axis] - size * f;
                uv0[axis] = 1 - f;
            } else {
                mx[axis] = mn[axis] + size * f;
                uv1[axis] = f;
            }
            out.Quad(mn, mx, uv0, uv1, c);
            break;
        }
        case FillMethod::Radial180:
        case FillMethod::Radial360:
            if (f >= 1.0f) {
                out.Quad(r.Min(), r.Max(), {0, 0}, {1, 1}, c);
            } else {
                PopulateRadial(out, r, c);
            }
            break;
    }
}

void Image::PopulateSliced(UiMeshBuilder& out, Rect r, const engine::Color& c) const {
    const Texture* t = _sprite.Get();
    float tw = static_cast<float>(t->Width()), th = static_cast<float>(t->Height());
    // Borders shrink together when the rectangle is smaller than both borders.
    float l = _border.x, b = _border.y, rr = _border.z, tp = _border.w;
    float sx = (l + rr) > r.width && (l + rr) > 0 ? r.width / (l + rr) : 1.0f;
    float sy = (b + tp) > r.height && (b + tp) > 0 ? r.height / (b + tp) : 1.0f;
    float xs[4] = {r.x, r.x + l * sx, r.x + r.width - rr * sx, r.x + r.width};
    float ys[4] = {r.y, r.y + b * sy, r.y + r.height - tp * sy, r.y + r.height};
    float us[4] = {0, l / tw, 1 - rr / tw, 1};
    float vs[4] = {0, b / th, 1 - tp / th, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            out.Quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
        }
}

// A radial fill is a fan around the centre (Radial360) or the middle of the origin edge (Radial180),
// with a vertex wherever the sweep crosses a corner so that the filled part keeps the rectangle's edges.
void Image::PopulateRadial(UiMeshBuilder& out, Rect r, const engine::Color& c) const {
    const bool full360 = _fillMethod == FillMethod::Radial360;
    const int origin = ((_fillOrigin % 4) + 4) % 4;
    // Work in the unit square [0,1]^2; map to the rectangle and to uv at the end.
    Vector2 centre;
    float startAngle;  // degrees, counter-clockwise from +x
    float sweep;
    if (full360) {
        centre = {0.5f, 0.5f};
        static constexpr float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
        startAngle = kStart[origin];
        sweep = 360.0f * _fillAmount;
    } else {
        static constexpr Vector2 kCentre[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        // Clockwise sweeps start from the edge to the left of the base as seen from the centre.
        static constexpr float kStartCw[4] = {180, 90, 0, 270};
        centre = kCentre[origin];
        startAngle = kStartCw[origin];
        if (!_fillClockwise) startAngle -= 180.0f;
        sweep = 180.0f * _fillAmount;
    }
    const float dir = _fillClockwise ? -1.0f : 1.0f;

    auto boundary = [&](float deg) {
        float a = deg * Mathf::Deg2Rad;
        Vector2 d{std::cos(a), std::sin(a)};
        float tBest = 1e9f;
        if (d.x > 1e-6f) tBest = std::min(tBest, (1 - centre.x) / d.x);
        if (d.x < -1e-6f) tBest = std::min(tBest, (0 - centre.x) / d.x);
        if (d.y > 1e-6f) tBest = std::min(tBest, (1 - centre.y) / d.y);
        if (d.y < -1e-6f) tBest = std::min(tBest, (0 - centre.y) / d.y);
        Vector2 p = centre + d * tBest;
        return Vector2(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f));
    };
    // Angles of the four corners as seen from the centre.
    float corners[4];
    Vector2 cp[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        corners[i] = std::atan2(cp[i].y - centre.y, cp[i].x - centre.x) * Mathf::Rad2Deg;

    std::vector<float> stops{0.0f};
    for (float ca : corners) {
        // Progress along the sweep at which this corner is crossed.
        float delta = (ca - startAngle) * dir;
        delta = std::fmod(std::fmod(delta, 360.0f) + 360.0f, 360.0f);
        if (delta > 1e-4f && delta < sweep - 1e-4f) stops.push_back(delta);
    }
    stops.push_back(sweep);
    std::sort(stops.begin(), stops.end());

    auto vert = [&](Vector2 u) { return UiVertex{{r.x + u.x * r.width, r.y + u.y * r.height}, u, c}; };
    UiVertex vc = vert(centre);
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        Vector2 a = boundary(startAngle + dir * stops[i]);
        Vector2 b = boundary(startAngle + dir * stops[i + 1]);
        out.Triangle(vc, vert(a), vert(b));
    }
}

}  // namespace engine
