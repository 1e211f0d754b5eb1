// MeshFilter: which mesh an object shows (drawn by the MeshRenderer beside it).
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
  public:
    SS_CLASS(MeshFilter, Component)
    SS_FIELDS(_mesh)

    Mesh* SharedMesh() const { return _mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) {
        _mesh = mesh;
        if (_owned && _owned.get() != mesh) _owned.reset();
    }
    // Gives the filter a mesh made at run time; the filter keeps it alive.
    Mesh* SetOwnedMesh(std::unique_ptr<Mesh> mesh) {
        _owned = std::move(mesh);
        _mesh = _owned.get();
        return _owned.get();
    }

  private:
    Ref<Mesh> _mesh;
    std::unique_ptr<Mesh> _owned;
};

}  // namespace engine
