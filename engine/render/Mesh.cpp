/*
 * Builds mesh data from primitive shapes or OBJ text and keeps bounds, sub-mesh ranges and a
 * version number beside it. CreatePrimitive limits its inputs, lets one Build function fill a
 * Builder, splits the result into facets if asked, and FromBuilder moves it into a Mesh. Build
 * does the same for a loaded asset and moves the arrays into the existing object. Code that writes
 * vertices or indices has to call MarkChanged afterwards, since that is where the bounds are
 * worked out and the version goes up.
 */
#include "engine/render/Mesh.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/GpuGarbage.h"

namespace engine {

namespace {

// Collects triangles and makes each one front-facing (corners clockwise seen from outside, which
// in this left-handed world means cross(b - a, c - a) points outward).
struct Builder {
    // Each three entries of i form one triangle and are positions in v.
    std::vector<Mesh::Vertex> v;
    std::vector<uint32_t> i;

    // Does not merge equal positions: corners in the same place can need different normals or
    // texture coordinates.
    uint32_t Add(Vector3 p, Vector3 n, Vector2 uv) {
        v.push_back({p, n, uv, Color::White()});
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Callers may pass corners in either order, as long as `outward` points roughly out of the
    // shape. For (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1); with outward (0,0,-1) the
    // dot product is -1, so the last two corners are swapped.
    void Tri(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
        Vector3 n = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        if (glm::dot(n, n) < 1e-16f) return;  // degenerate (pole) triangles add nothing
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        i.insert(i.end(), {a, b, c});
    }
    void TriSmooth(uint32_t a, uint32_t b, uint32_t c) {
        // The sum of the corner normals serves as the outward direction. It needs no normalizing,
        // because Tri looks only at the sign.
        Tri(a, b, c, v[a].normal + v[b].normal + v[c].normal);
    }
    // Splits along the a-c diagonal. Where two neighbouring corners meet at a pole, one half
    // collapses and is dropped by Tri while the other still closes the surface.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a b c d around the quad
        TriSmooth(a, b, c);
        TriSmooth(a, c, d);
    }
};

// Gives each triangle three vertices of its own, so a facet normal cannot spill into a neighbour:
// a quad of 4 vertices and 6 indices becomes 6 vertices with indices 0 to 5. The normals point
// outward only because Tri has already ordered the corners.
void Flatten(Builder& b) {
    std::vector<Mesh::Vertex> out;
    std::vector<uint32_t> idx;
    out.reserve(b.i.size());
    idx.reserve(b.i.size());
    for (size_t t = 0; t + 2 < b.i.size(); t += 3) {
        Mesh::Vertex va = b.v[b.i[t]], vb = b.v[b.i[t + 1]], vc = b.v[b.i[t + 2]];
        Vector3 n = glm::cross(vb.position - va.position, vc.position - va.position);
        float len = glm::length(n);
        n = len > 0 ? n / len : va.normal;  // tiny props still get their facet normal
        va.normal = vb.normal = vc.normal = n;
        for (const auto* p : {&va, &vb, &vc}) {
            idx.push_back(static_cast<uint32_t>(out.size()));
            out.push_back(*p);
        }
    }
    b.v = std::move(out);
    b.i = std::move(idx);
}

// Uses four vertices per face, 24 in all, so each face has its own normal and full texture square.
void BuildBox(Builder& b, Vector3 size) {
    Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vector3 n : normals) {
        // Two axes spanning the face.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 w = glm::cross(n, u);
        // Multiplying by the half size per component picks the extent along that axis. For size
        // (2,4,6) and normal +X the centre is (1,0,0), the two half edges are (0,2,0) and (0,0,3),
        // and the first corner is (1,-2,-3).
        Vector3 c = n * h;
        Vector3 hu = u * h, hw = w * h;
        uint32_t a = b.Add(c - hu - hw, n, {0, 0});
        uint32_t bb = b.Add(c + hu - hw, n, {1, 0});
        uint32_t cc = b.Add(c + hu + hw, n, {1, 1});
        uint32_t d = b.Add(c - hu + hw, n, {0, 1});
        b.Tri(a, bb, cc, n);
        b.Tri(a, cc, d, n);
    }
}

// Latitude rings from the top pole to the bottom pole; capsules shift the upper half up and the
// lower half down by `halfCylinder`, with the equator ring doubled so the side is a straight band.
void BuildRoundBody(Builder& b, float radius, float halfCylinder, int segments, int rings) {
    segments = std::max(3, segments);
    // An odd count goes up by one, 5 to 6; without a ring at the equator a capsule could not be
    // split into two halves there.
    rings = std::max(2, rings + (rings % 2));  // even, so there is an equator ring
    std::vector<std::vector<uint32_t>> ringIdx;
    auto addRing = [&](float theta, float yShift, float vCoord) {
        std::vector<uint32_t> r;
        // Runs one step past the last segment: the extra vertex repeats the first position with u
        // = 1, so the texture does not run backwards across the closing strip.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            r.push_back(b.Add(n * radius + Vector3(0, yShift, 0), n,
                              {static_cast<float>(s) / static_cast<float>(segments), vCoord}));
        }
        ringIdx.push_back(std::move(r));
    };
    float totalH = 2 * radius + 2 * halfCylinder;
    for (int k = 0; k <= rings; ++k) {
        float theta = Mathf::PI * static_cast<float>(k) / static_cast<float>(rings);
        bool upper = k <= rings / 2;
        float shift = upper ? halfCylinder : -halfCylinder;
        float y = std::cos(theta) * radius + shift;
        // The texture's v follows height, not angle, so it stays even over the straight part. A
        // capsule of radius 0.5 and half cylinder 0.5 is 2 high: its equator rings at y = 0.5 and
        // -0.5 get v = 0.75 and 0.25.
        addRing(theta, shift, (y + totalH * 0.5f) / totalH);
        if (k == rings / 2 && halfCylinder > 0) {
            float y2 = -halfCylinder;
            addRing(theta, -halfCylinder, (y2 + totalH * 0.5f) / totalH);
        }
    }
    // Joins each ring to the next. For a capsule the pair of equator rings makes the straight
    // side, with no special case needed.
    for (size_t k = 0; k + 1 < ringIdx.size(); ++k)
        for (int s = 0; s < segments; ++s) {
            auto& r0 = ringIdx[k];
            auto& r1 = ringIdx[k + 1];
            b.Quad(r0[s], r0[s + 1], r1[s + 1], r1[s]);
        }
}

// Has its own centre and rim vertices, all with normal n, so the edge to the side surface stays
// sharp. Tri orders the corners by n, which lets the same loop serve top and bottom caps.
void BuildCap(Builder& b, float radius, float y, Vector3 n, int segments) {
    uint32_t centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        float c = std::cos(phi), si = std::sin(phi);
        ring.push_back(b.Add({c * radius, y, si * radius}, n, {0.5f + c * 0.5f, 0.5f + si * 0.5f}));
    }
    for (int s = 0; s < segments; ++s) b.Tri(centre, ring[s], ring[s + 1], n);
}

// The side normals are horizontal, and the caps add separate rims, so light does not blend round
// the edge. The seam vertex is doubled here too, for u = 1.
void BuildCylinder(Builder& b, float radius, float height, int segments) {
    segments = std::max(3, segments);
    float h = height * 0.5f;
    std::vector<uint32_t> top, bottom;
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        Vector3 n(std::cos(phi), 0, std::sin(phi));
        float u = static_cast<float>(s) / static_cast<float>(segments);
        top.push_back(b.Add(n * radius + Vector3(0, h, 0), n, {u, 1}));
        bottom.push_back(b.Add(n * radius - Vector3(0, h, 0), n, {u, 0}));
    }
    for (int s = 0; s < segments; ++s) b.Quad(top[s], top[s + 1], bottom[s + 1], bottom[s]);
    BuildCap(b, radius, h, {0, 1, 0}, segments);
    BuildCap(b, radius, -h, {0, -1, 0}, segments);
}

void BuildCone(Builder& b, float radius, float height, int segments) {
    segments = std::max(3, segments);
    float h = height * 0.5f;
    // Upward part of the side normal before normalizing. For radius 1 and height 2 it is 0.5: the
    // normal (1, 0.5, 0) is at right angles to the side's edge (-1, 2, 0). The lower limit on
    // height keeps the division finite.
    float slope = radius / std::max(height, 1e-4f);
    for (int s = 0; s < segments; ++s) {
        float p0 = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        float p1 = 2.0f * Mathf::PI * static_cast<float>(s + 1) / static_cast<float>(segments);
        float pm = (p0 + p1) * 0.5f;
        Vector3 n0 = Vec::Normalized({std::cos(p0), slope, std::sin(p0)});
        Vector3 n1 = Vec::Normalized({std::cos(p1), slope, std::sin(p1)});
        Vector3 nm = Vec::Normalized({std::cos(pm), slope, std::sin(pm)});
        // The tip has no single normal, so each segment gets its own apex vertex with the normal
        // of its middle angle.
        uint32_t apex = b.Add({0, h, 0}, nm, {0.5f, 1});
        uint32_t a = b.Add({std::cos(p0) * radius, -h, std::sin(p0) * radius}, n0,
                           {static_cast<float>(s) / static_cast<float>(segments), 0});
        uint32_t c = b.Add({std::cos(p1) * radius, -h, std::sin(p1) * radius}, n1,
                           {static_cast<float>(s + 1) / static_cast<float>(segments), 0});
        b.Tri(apex, a, c, nm);
    }
    BuildCap(b, radius, -h, {0, -1, 0}, segments);
}

// Lays (cells + 1) squared vertices row by row along z, with the origin in the middle. With 2
// cells a row holds 3 vertices, so the cell at x 0, z 1 uses grid entries 3, 4, 7 and 6.
void BuildPlane(Builder& b, float width, float depth, int cells) {
    cells = std::clamp(cells, 1, 256);
    Vector3 n(0, 1, 0);
    std::vector<uint32_t> grid;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(cells),
                  v = static_cast<float>(z) / static_cast<float>(cells);
            grid.push_back(b.Add({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, n, {u, v}));
        }
    int row = cells + 1;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            uint32_t a = grid[z * row + x], c = grid[z * row + x + 1], d = grid[(z + 1) * row + x + 1],
                     e = grid[(z + 1) * row + x];
            b.Tri(a, c, d, n);
            b.Tri(a, d, e, n);
        }
}

void BuildQuad(Builder& b, float width, float height) {
    // Faces -Z, so a viewer looking along +Z sees the front, with the texture's origin at the
    // lower left.
    Vector3 n(0, 0, -1);
    float w = width * 0.5f, h = height * 0.5f;
    uint32_t a = b.Add({-w, -h, 0}, n, {0, 0});
    uint32_t c = b.Add({w, -h, 0}, n, {1, 0});
    uint32_t d = b.Add({w, h, 0}, n, {1, 1});
    uint32_t e = b.Add({-w, h, 0}, n, {0, 1});
    b.Tri(a, c, d, n);
    b.Tri(a, d, e, n);
}

// Empties the builder. The indices have to be moved in before SetSubMeshes, which drops ranges
// that reach past the index count. An empty builder still yields one sub-mesh, of zero indices.
std::unique_ptr<Mesh> FromBuilder(Builder& b, const char* name) {
    auto m = std::make_unique<Mesh>();
    m->SetName(name);
    m->Vertices() = std::move(b.v);
    m->Indices() = std::move(b.i);
    m->SetSubMeshes({{0, static_cast<uint32_t>(m->Indices().size())}});
    m->MarkChanged();
    return m;
}

}  // namespace

Mesh::Mesh() = default;

Mesh::~Mesh() {
    // With all three names zero there is nothing on the GPU to delete. Otherwise the names are
    // only queued, as no GL context may be current here.
    if (_gpu.vao || _gpu.vbo || _gpu.ibo) internal::GpuGarbage::ReleaseMesh(_gpu);
}

// Round shapes take their diameter from size.x and ignore size.z; a sphere ignores size.y as well.
// Plane uses x and z, Quad x and y. Rings matter only for Sphere and Capsule.
std::unique_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type, Vector3 size, int segments, int rings,
                                            bool flatShading) {
    Builder b;
    const char* name = "Mesh";
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 2, 256);
    // Zero or negative sizes become a tiny positive one, so a shape does not collapse or turn
    // inside out.
    size = glm::max(size, Vector3(1e-4f));
    switch (type) {
        case PrimitiveType::None:
            return FromBuilder(b, "Empty");
        case PrimitiveType::Box:
            BuildBox(b, size);
            name = "Cube";
            flatShading = false;  // already faceted
            break;
        case PrimitiveType::Sphere:
            BuildRoundBody(b, size.x * 0.5f, 0, segments, rings);
            name = "Sphere";
            break;
        case PrimitiveType::Capsule: {
            float r = size.x * 0.5f;
            // size.y is the whole height with both round ends: diameter 1 and height 2 leave a
            // half cylinder of 0.5. A height below the diameter gives 0, which makes a plain
            // sphere.
            BuildRoundBody(b, r, std::max(0.0f, size.y * 0.5f - r), segments, rings);
            name = "Capsule";
            break;
        }
        case PrimitiveType::Cylinder:
            BuildCylinder(b, size.x * 0.5f, size.y, segments);
            name = "Cylinder";
            break;
        case PrimitiveType::Cone:
            BuildCone(b, size.x * 0.5f, size.y, segments);
            name = "Cone";
            break;
        case PrimitiveType::Plane:
            BuildPlane(b, size.x, size.z, 1);
            name = "Plane";
            flatShading = false;
            break;
        case PrimitiveType::Quad:
            BuildQuad(b, size.x, size.y);
            name = "Quad";
            flatShading = false;
            break;
    }
    // Must come after the shape is complete, because it rewrites all vertices and indices.
    if (flatShading) Flatten(b);
    return FromBuilder(b, name);
}

std::unique_ptr<Mesh> Mesh::CreateBox(Vector3 size) {
    return CreatePrimitive(PrimitiveType::Box, size);
}
std::unique_ptr<Mesh> Mesh::CreateSphere(float diameter, int segments, int rings, bool flat) {
    return CreatePrimitive(PrimitiveType::Sphere, Vector3(diameter), segments, rings, flat);
}
std::unique_ptr<Mesh> Mesh::CreateCapsule(float diameter, float height, int segments, int rings, bool flat) {
    return CreatePrimitive(PrimitiveType::Capsule, {diameter, height, diameter}, segments, rings, flat);
}
std::unique_ptr<Mesh> Mesh::CreateCylinder(float diameter, float height, int segments, bool flat) {
    // The 2 only fills the rings argument, which cylinders do not use.
    return CreatePrimitive(PrimitiveType::Cylinder, {diameter, height, diameter}, segments, 2, flat);
}
std::unique_ptr<Mesh> Mesh::CreateCone(float diameter, float height, int segments, bool flat) {
    return CreatePrimitive(PrimitiveType::Cone, {diameter, height, diameter}, segments, 2, flat);
}
std::unique_ptr<Mesh> Mesh::CreatePlane(float width, float depth, int cells) {
    Builder b;
    // Calls BuildPlane directly because CreatePrimitive makes planes of a single cell; the lower
    // size limit is therefore repeated here.
    BuildPlane(b, std::max(width, 1e-4f), std::max(depth, 1e-4f), cells);
    return FromBuilder(b, "Plane");
}
std::unique_ptr<Mesh> Mesh::CreateQuad(float width, float height) {
    return CreatePrimitive(PrimitiveType::Quad, {width, height, 1});
}

void Mesh::OnLoaded() {
    Build();
}

// Replaces the geometry from the stored shape settings. With PrimitiveType::None it returns at
// once, so vertices set by other means are kept.
void Mesh::Build() {
    if (_primitive == PrimitiveType::None) return;
    std::string keep = Name();
    auto built = CreatePrimitive(_primitive, _size, _segments, _rings, _flatShading);
    _vertices = std::move(built->_vertices);
    _indices = std::move(built->_indices);
    _subMeshes = std::move(built->_subMeshes);
    _subMeshNames.assign(_subMeshes.size(), std::string());
    SetName(keep);
    // Has to follow the moves, so the bounds are taken from the new vertices.
    MarkChanged();
}

// Gives a mesh that has indices but no sub-meshes one range over all of them. The bounds cover all
// vertices, used by a triangle or not: corners (-1,0,0) and (3,2,0) give centre (1,1,0) and
// extents (2,1,0).
void Mesh::MarkChanged() {
    if (_subMeshes.empty() && !_indices.empty())
        _subMeshes.push_back({0, static_cast<uint32_t>(_indices.size())});
    if (_vertices.empty()) {
        _bounds = Bounds{};
    } else {
        Vector3 mn = _vertices[0].position, mx = mn;
        for (const Vertex& v : _vertices) {
            mn = glm::min(mn, v.position);
            mx = glm::max(mx, v.position);
        }
        _bounds.center = (mn + mx) * 0.5f;
        _bounds.extents = (mx - mn) * 0.5f;
    }
    ++_version;
}

// The cross product's length is twice the triangle's area, so larger triangles pull a shared
// normal further their way. Vertices used by several triangles come out smooth, unshared ones
// faceted. Indices must lie within the vertex list. Positions do not move, so the bounds stand and
// only the version goes up.
void Mesh::RecalculateNormals() {
    for (Vertex& v : _vertices) v.normal = Vector3(0);
    for (size_t t = 0; t + 2 < _indices.size(); t += 3) {
        Vertex& a = _vertices[_indices[t]];
        Vertex& b = _vertices[_indices[t + 1]];
        Vertex& c = _vertices[_indices[t + 2]];
        Vector3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (Vertex& v : _vertices) v.normal = Vec::Normalized(v.normal);
    ++_version;
}

// Set the indices first: ranges are checked against the current index count, and those that do not
// fit are dropped.
void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes, std::vector<std::string> names) {
    uint32_t n = static_cast<uint32_t>(_indices.size());
    std::erase_if(subMeshes,
                  [n](const SubMesh& s) { return s.firstIndex > n || s.indexCount > n - s.firstIndex; });
    _subMeshes = std::move(subMeshes);
    names.resize(_subMeshes.size());
    _subMeshNames = std::move(names);
    ++_version;
}

// Makes a vertex for each triangle corner, without sharing, and throws AssetError for unreadable
// text, a missing position or a model with no triangles.
std::unique_ptr<Mesh> Mesh::LoadObj(const std::string& text, const std::string& file) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(text, "", config))
        throw AssetError(file, "", "not a readable OBJ model: " + reader.Error());
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    const auto& shapes = reader.GetShapes();
    const auto& materials = reader.GetMaterials();

    // Group the triangles by material so each group becomes a sub-mesh (one renderer material each).
    std::map<int, std::vector<uint32_t>> groups;
    std::vector<Vertex> vertices;
    bool missingNormals = false;
    auto fetch = [&](const tinyobj::index_t& idx) -> Vertex {
        Vertex v;
        // Positions lie in one flat float array, three per vertex, so index 4 needs floats 12 to
        // 14. A corner cannot do without its position, unlike its normal or texture coordinates.
        if (idx.vertex_index < 0 || static_cast<size_t>(idx.vertex_index) * 3 + 2 >= attrib.vertices.size())
            throw AssetError(file, "", "a face refers to a vertex that does not exist");
        size_t p = static_cast<size_t>(idx.vertex_index) * 3;
        // Mirror X: OBJ is right-handed, the scene left-handed.
        v.position = {-attrib.vertices[p], attrib.vertices[p + 1], attrib.vertices[p + 2]};
        if (idx.normal_index >= 0 && static_cast<size_t>(idx.normal_index) * 3 + 2 < attrib.normals.size()) {
            size_t n = static_cast<size_t>(idx.normal_index) * 3;
            v.normal = Vec::Normalized({-attrib.normals[n], attrib.normals[n + 1], attrib.normals[n + 2]});
        } else {
            // One corner without a normal is enough to have the whole mesh given facet normals
            // below.
            missingNormals = true;
        }
        if (idx.texcoord_index >= 0 &&
            static_cast<size_t>(idx.texcoord_index) * 2 + 1 < attrib.texcoords.size()) {
            size_t t = static_cast<size_t>(idx.texcoord_index) * 2;
            v.uv = {attrib.texcoords[t], attrib.texcoords[t + 1]};
        }
        return v;
    };
    for (const auto& shape : shapes) {
        const auto& m = shape.mesh;
        size_t offset = 0;
        for (size_t f = 0; f < m.num_face_vertices.size(); ++f) {
            size_t count = m.num_face_vertices[f];
            if (count == 3 && offset + 2 < m.indices.size()) {
                // Triangles with no material share the key -1, which the ordered map puts first.
                int mat = f < m.material_ids.size() ? m.material_ids[f] : -1;
                auto& g = groups[mat];
                uint32_t base = static_cast<uint32_t>(vertices.size());
                // Reverse the corner order with the mirror so faces stay front-facing.
                vertices.push_back(fetch(m.indices[offset]));
                vertices.push_back(fetch(m.indices[offset + 2]));
                vertices.push_back(fetch(m.indices[offset + 1]));
                g.insert(g.end(), {base, base + 1, base + 2});
            }
            // Must also advance past skipped faces, or the later ones would read the wrong
            // corners.
            offset += count;
        }
    }
    if (vertices.empty()) throw AssetError(file, "", "the OBJ model has no triangles");
    auto mesh = std::make_unique<Mesh>();
    mesh->_vertices = std::move(vertices);
    std::vector<SubMesh> subs;
    std::vector<std::string> names;
    for (auto& [mat, idx] : groups) {
        // The range starts at the index count before this group is added: groups of 6 and 3
        // indices become {0, 6} and {6, 3}.
        subs.push_back({static_cast<uint32_t>(mesh->_indices.size()), static_cast<uint32_t>(idx.size())});
        names.push_back(mat >= 0 && static_cast<size_t>(mat) < materials.size() ? materials[mat].name : "");
        mesh->_indices.insert(mesh->_indices.end(), idx.begin(), idx.end());
    }
    // Only now are all indices in place for the range check.
    mesh->SetSubMeshes(std::move(subs), std::move(names));
    if (missingNormals) {
        // Faceted normals for models exported without them.
        for (size_t t = 0; t + 2 < mesh->_indices.size(); t += 3) {
            Vertex& a = mesh->_vertices[mesh->_indices[t]];
            Vertex& b = mesh->_vertices[mesh->_indices[t + 1]];
            Vertex& c = mesh->_vertices[mesh->_indices[t + 2]];
            Vector3 n = Vec::Normalized(glm::cross(b.position - a.position, c.position - a.position));
            // Corners are not shared between triangles, so this overwrites no neighbour's normal.
            a.normal = b.normal = c.normal = n;
        }
    }
    mesh->MarkChanged();
    return mesh;
}

}  // namespace engine
