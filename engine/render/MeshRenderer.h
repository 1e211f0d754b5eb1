// MeshRenderer: draws the mesh of the MeshFilter on the same object, one material per sub-mesh
// (the last material covers any extra sub-meshes).
#pragma once

#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    SS_CLASS(MeshRenderer, Renderer)
    SS_FIELDS()

    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;
    Mesh* GetMesh() const;

  private:
    mutable Ref<MeshFilter> _filter;
    mutable uint64_t _boundsVersion = 0;
    mutable uint64_t _boundsMeshVersion = 0;
    mutable const Mesh* _boundsMesh = nullptr;
    mutable Bounds _worldBounds;
};

// The world-space box around a local box under a transform matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m);

}  // namespace engine
