/*
 * Draws the shadow as six vertices recomputed in world space on each Collect, so a moved or
 * resized object needs no mesh update.
 */
#include "engine/render/BlobShadow.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

Bounds BlobShadow::WorldBounds() const {
    // The 0.01 half-height keeps the box from being flat. A size of (2, 4) gives half-extents (1,
    // 0.01, 2).
    Bounds local{Vector3(0), Vector3(_size.x * 0.5f, 0.01f, _size.y * 0.5f)};
    return TransformBounds(local, GetTransform()->LocalToWorldMatrix());
}

void BlobShadow::Collect(RenderQueue& queue) {
    if (_opacity <= 0) return;
    const Material* mat = DrawMaterial(0, internal::BuiltinAssets::BlobShadowMaterial());
    const Matrix4x4& m = GetTransform()->LocalToWorldMatrix();
    float hx = _size.x * 0.5f, hz = _size.y * 0.5f;
    auto at = [&](float x, float z) { return Vector3(m * Vector4(x, 0, z, 1)); };
    Color c(1, 1, 1, _opacity);  // the material's colour tints it
    Vector3 a = at(-hx, -hz), b = at(hx, -hz), cc = at(hx, hz), d = at(-hx, hz);
    // Column 3 of the matrix is the object's origin, so the whole quad sorts by its centre.
    DynamicVertex* v = queue.AddDynamic(mat, 6, queue.DepthOf(Vector3(m[3])), SortingOrder());
    // Two triangles, a-d-cc and a-cc-b, share the diagonal from a to cc.
    v[0] = {a, {0, 0}, c};
    v[1] = {d, {0, 1}, c};
    v[2] = {cc, {1, 1}, c};
    v[3] = {a, {0, 0}, c};
    v[4] = {cc, {1, 1}, c};
    v[5] = {b, {1, 0}, c};
}

}  // namespace engine
