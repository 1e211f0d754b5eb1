/*
 * Places a sibling filter's mesh in the world and queues one draw per sub-mesh, all sharing a
 * single matrix and depth. The filter lookup and the world box are cached in mutable members, so
 * const queries can refresh them.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BuiltinAssets.h"

namespace engine {

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    Vector3 c = Vector3(m * Vector4(local.center, 1));
    Vector3 e(0);
    // Absolute matrix terms keep rotated extents from cancelling: half extents of 0.5 turned 45
    // degrees about Y give 0.707 on X and Z.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::fabs(m[j][i]) * local.extents[j];
    return {c, e};
}

Mesh* MeshRenderer::GetMesh() const {
    if (!_filter) _filter = GetComponent<MeshFilter>();
    return _filter ? _filter->SharedMesh() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
    const Mesh* mesh = GetMesh();
    if (!mesh) return {Vector3(0), Vector3(-1)};
    const Transform* t = GetTransform();
    // Movement, a swapped mesh or an edited mesh each make the cached box stale, so all three are
    // compared.
    if (t->ChangeVersion() != _boundsVersion || mesh != _boundsMesh ||
        mesh->Version() != _boundsMeshVersion) {
        _worldBounds = TransformBounds(mesh->GetBounds(), t->LocalToWorldMatrix());
        _boundsVersion = t->ChangeVersion();
        _boundsMesh = mesh;
        _boundsMeshVersion = mesh->Version();
    }
    return _worldBounds;
}

void MeshRenderer::Collect(RenderQueue& queue) {
    const Mesh* mesh = GetMesh();
    if (!mesh || mesh->Indices().empty()) return;
    const Matrix4x4& model = GetTransform()->LocalToWorldMatrix();
    float depth = queue.DepthOf(WorldBounds().center);
    const Material* fallback = internal::BuiltinAssets::DefaultMaterial();
    size_t subs = mesh->SubMeshes().size();
    for (size_t i = 0; i < subs; ++i)
        queue.AddMesh(mesh, static_cast<uint32_t>(i), DrawMaterial(i, fallback), model, depth,
                      SortingOrder());
}

}  // namespace engine
