// Mesh: triangle geometry (positions, normals, uvs, optional colours) with sub-meshes, as an asset.
//
// Index
//   Mesh::Vertex            one vertex
//   Mesh::PrimitiveType     the procedural shapes (box, sphere, capsule, cylinder, cone, plane, quad)
//   Mesh::Create*           builds a procedural shape (flat-shaded facets by default: the low-poly look)
//   Mesh::LoadObj           reads a Wavefront OBJ text (one sub-mesh per material group)
//   Bounds / Version / Gpu  local bounds, change counter, the renderer's GPU handle
//
// Meshes follow the scene's convention: left-handed, +Y up, +Z forward; a triangle is front-facing
// when its corners run clockwise as seen from outside. JSON mesh assets ("$type": "Mesh") describe
// a primitive with the reflected fields below and are built once loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/InRange.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"

namespace engine {

class Mesh : public DataAsset {
  public:
    enum class PrimitiveType { None, Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

    SS_CLASS(Mesh, DataAsset)
    SS_FIELDS(_primitive, _size, _segments, _rings, _flatShading)

    struct Vertex {
        Vector3 position{0};
        Vector3 normal{0, 1, 0};
        Vector2 uv{0};
        Color color = Color::White();
    };
    struct SubMesh {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    Mesh();
    ~Mesh() override;

    // size: box extents (full size); sphere: x = diameter; capsule: x = diameter, y = height;
    // cylinder and cone: x = diameter, y = height; plane and quad: x by z (a plane lies in XZ facing
    // up, a quad in XY facing -Z, toward a default camera).
    static std::unique_ptr<Mesh> CreatePrimitive(PrimitiveType type, Vector3 size = Vector3(1),
                                                 int segments = 12, int rings = 8, bool flatShading = true);
    static std::unique_ptr<Mesh> CreateBox(Vector3 size = Vector3(1));
    static std::unique_ptr<Mesh> CreateSphere(float diameter = 1, int segments = 12, int rings = 8,
                                              bool flat = true);
    static std::unique_ptr<Mesh> CreateCapsule(float diameter = 1, float height = 2, int segments = 12,
                                               int rings = 8, bool flat = true);
    static std::unique_ptr<Mesh> CreateCylinder(float diameter = 1, float height = 2, int segments = 12,
                                                bool flat = true);
    static std::unique_ptr<Mesh> CreateCone(float diameter = 1, float height = 1, int segments = 12,
                                            bool flat = true);
    static std::unique_ptr<Mesh> CreatePlane(float width = 10, float depth = 10, int cells = 1);
    static std::unique_ptr<Mesh> CreateQuad(float width = 1, float height = 1);

    // Parses OBJ text. Positions and normals are mirrored on X (OBJ files are right-handed) so models
    // keep their look. Throws AssetError naming `file` when the text is not a usable OBJ.
    static std::unique_ptr<Mesh> LoadObj(const std::string& text, const std::string& file);

    void OnLoaded() override;  // builds the described primitive

    std::vector<Vertex>& Vertices() { return _vertices; }
    const std::vector<Vertex>& Vertices() const { return _vertices; }
    std::vector<uint32_t>& Indices() { return _indices; }
    const std::vector<uint32_t>& Indices() const { return _indices; }
    const std::vector<SubMesh>& SubMeshes() const { return _subMeshes; }
    // Names of the OBJ material groups, one per sub-mesh (empty names for primitives).
    const std::vector<std::string>& SubMeshNames() const { return _subMeshNames; }
    size_t TriangleCount() const { return _indices.size() / 3; }

    // Call after editing vertices or indices: recomputes the bounds and tells the renderer.
    void MarkChanged();
    // Recomputes normals from the triangles (smooth, shared by welded vertices).
    void RecalculateNormals();
    // Replaces the sub-mesh list (index ranges must lie inside Indices()).
    void SetSubMeshes(std::vector<SubMesh> subMeshes, std::vector<std::string> names = {});

    const Bounds& GetBounds() const { return _bounds; }
    uint64_t Version() const { return _version; }
    PrimitiveType Primitive() const { return _primitive; }

    struct GpuHandle {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        uint64_t uploadedVersion = 0;
        uint64_t contextGeneration = 0;
    };
    GpuHandle& Gpu() const { return _gpu; }

  private:
    void Build();
    PrimitiveType _primitive = PrimitiveType::None;
    Vector3 _size{1, 1, 1};
    // Bounded: a primitive of millions of segments would stall the load.
    InRange<int, 0, 1024> _segments = 12;
    InRange<int, 0, 1024> _rings = 8;
    bool _flatShading = true;

    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<SubMesh> _subMeshes;
    std::vector<std::string> _subMeshNames;
    Bounds _bounds;
    uint64_t _version = 1;
    mutable GpuHandle _gpu;
};

}  // namespace engine

SS_ENUM_NAMES(engine::Mesh::PrimitiveType, None, Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad)
