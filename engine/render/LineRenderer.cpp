/*
 * Turns a list of points into a strip of triangles that faces the camera. Collect gets the points
 * in world space, measures the length along them, finds a sideways offset per point and then
 * writes two triangles per segment into the render queue. WorldBounds works from the stored points
 * alone and does not touch the shared scratch space.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BuiltinAssets.h"

namespace engine {

namespace {
// Working space of the line being collected, kept from frame to frame: steady frames allocate
// nothing (lines are collected one at a time, on the render thread).
struct LineScratch {
    std::vector<Vector3> points, side;
    std::vector<float> along;
};
LineScratch& Scratch() {
    static LineScratch s;
    return s;
}
}  // namespace

void LineRenderer::WorldPoints(std::vector<Vector3>& out) const {
    out.assign(_positions.begin(), _positions.end());
    if (!_useWorldSpace) {
        const Matrix4x4& m = GetTransform()->LocalToWorldMatrix();
        for (Vector3& p : out) p = Vector3(m * Vector4(p, 1));
    }
    // Two points are not closed, because the way back would only cover the same segment again.
    if (_loop && out.size() > 2) out.push_back(out.front());
}

Bounds LineRenderer::WorldBounds() const {
    // Fewer than two points draw nothing, so the box gets negative extents.
    if (_positions.size() < 2) return {Vector3(0), Vector3(-1)};
    // A loop's closing point is its first: the bounds of the points alone.
    const Matrix4x4* m = _useWorldSpace ? nullptr : &GetTransform()->LocalToWorldMatrix();
    auto world = [m](Vector3 p) { return m ? Vector3(*m * Vector4(p, 1)) : p; };
    Bounds b{world(_positions[0]), Vector3(0)};
    for (const Vector3& p : _positions) b.Encapsulate(world(p));
    // The strip can turn any way towards the camera, so half the larger width is added on every
    // axis.
    b.extents += Vector3(std::max(_startWidth, _endWidth) * 0.5f);
    return b;
}

void LineRenderer::Collect(RenderQueue& queue) {
    LineScratch& s = Scratch();
    std::vector<Vector3>& pts = s.points;
    WorldPoints(pts);
    if (pts.size() < 2) return;
    const Material* mat = DrawMaterial(0, internal::BuiltinAssets::DefaultLineMaterial());
    size_t segs = pts.size() - 1;
    float total = 0;
    std::vector<float>& along = s.along;
    along.assign(pts.size(), 0.0f);
    // Running length from the first point: points at 0, 3 and 7 on an axis give 0, 3, 7 and a
    // total of 7.
    for (size_t i = 1; i < pts.size(); ++i) along[i] = total += glm::length(pts[i] - pts[i - 1]);
    // Per point: the side offset perpendicular to the line and to the view direction.
    std::vector<Vector3>& side = s.side;
    side.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        Vector3 dir = i + 1 < pts.size() ? pts[i + 1] - pts[i] : pts[i] - pts[i - 1];
        // An inner point uses the direction between its neighbours, so both segments meeting there
        // share one offset and leave no gap.
        if (i > 0 && i + 1 < pts.size()) dir = pts[i + 1] - pts[i - 1];
        Vector3 toEye = queue.position - pts[i];
        Vector3 s = glm::cross(dir, toEye);
        // The cross product vanishes when the line runs straight at the eye or points coincide;
        // camera up, then camera right, stand in.
        if (glm::dot(s, s) < 1e-12f) s = glm::cross(dir, queue.up);
        if (glm::dot(s, s) < 1e-12f) s = queue.right;
        side[i] = Vec::Normalized(s);
    }
    float depth = queue.DepthOf((pts.front() + pts.back()) * 0.5f);
    DynamicVertex* v = queue.AddDynamic(mat, static_cast<uint32_t>(segs * 6), depth, SortingOrder());
    for (size_t i = 0; i < segs; ++i) {
        // For lengths 0, 3, 7 the second segment runs from 3/7 to 1. A line of zero length avoids
        // the division and uses 0 to 1.
        float t0 = total > 0 ? along[i] / total : 0, t1 = total > 0 ? along[i + 1] / total : 1;
        float w0 = Mathf::LerpUnclamped(_startWidth, _endWidth, t0) * 0.5f;
        float w1 = Mathf::LerpUnclamped(_startWidth, _endWidth, t1) * 0.5f;
        Color c0 = Color::Lerp(_startColor, _endColor, t0), c1 = Color::Lerp(_startColor, _endColor, t1);
        Vector3 a = pts[i] - side[i] * w0, b = pts[i] + side[i] * w0;
        Vector3 c = pts[i + 1] + side[i + 1] * w1, d = pts[i + 1] - side[i + 1] * w1;
        v[0] = {a, {t0, 0}, c0};
        v[1] = {b, {t0, 1}, c0};
        v[2] = {c, {t1, 1}, c1};
        v[3] = {a, {t0, 0}, c0};
        v[4] = {c, {t1, 1}, c1};
        v[5] = {d, {t1, 0}, c1};
        v += 6;
    }
}

}  // namespace engine
