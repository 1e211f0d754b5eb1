// RenderQueue: what one camera draws this frame, built on the CPU by the render system (culling,
// sorting, particle and line geometry) and consumed by a backend (GL, or none in headless runs).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class Renderer;
class Texture;

struct DynamicVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

struct DrawItem {
    enum class Kind : uint8_t { Mesh, Dynamic, WorldUi };
    Kind kind = Kind::Mesh;
    const Mesh* mesh = nullptr;
    uint32_t subMesh = 0;
    const Material* material = nullptr;  // never null for Mesh and Dynamic items
    const Texture* texture = nullptr;    // WorldUi only
    const Matrix4x4* model = nullptr;    // the object's cached world matrix (valid for this frame)
    uint32_t firstVertex = 0;            // Dynamic: into RenderQueue::dynamicVertices; WorldUi: into UiBatch
    uint32_t vertexCount = 0;
    float depth = 0;  // distance along the camera's forward axis
    int queue = 2000;
    int sortingOrder = 0;
    bool hasScissor = false;
    RectInt scissor{};
};

struct Frustum {
    Vector4 planes[6];  // inside: dot(plane.xyz, p) + plane.w >= 0
    static Frustum FromMatrix(const Matrix4x4& viewProj);
    bool Intersects(const Vector3& center, const Vector3& extents) const {
        for (const Vector4& p : planes) {
            float r = extents.x * std::fabs(p.x) + extents.y * std::fabs(p.y) + extents.z * std::fabs(p.z);
            if (p.x * center.x + p.y * center.y + p.z * center.z + p.w < -r) return false;
        }
        return true;
    }
};

struct RenderQueue {
    Camera* camera = nullptr;
    Matrix4x4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vector3 position{0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    Frustum frustum{};
    RectInt viewport{};
    int cullingMask = -1;
    const Material* sky = nullptr;
    std::vector<DrawItem> opaque;       // front to back
    std::vector<DrawItem> transparent;  // back to front
    std::vector<DynamicVertex> dynamicVertices;

    static const Matrix4x4& Identity() {
        static const Matrix4x4 identity(1.0f);
        return identity;
    }

    void Clear() {
        opaque.clear();
        transparent.clear();
        dynamicVertices.clear();
        sky = nullptr;
    }
    float DepthOf(const Vector3& p) const { return glm::dot(p - position, forward); }
    // Adds a mesh draw, sorted into the opaque or transparent list by its material.
    void AddMesh(const Mesh* mesh, uint32_t subMesh, const Material* material, const Matrix4x4& model,
                 float depth, int sortingOrder);
    // Adds triangles (vertex count a multiple of 3) drawn with `material`; returns where to write them.
    DynamicVertex* AddDynamic(const Material* material, uint32_t vertexCount, float depth, int sortingOrder);
    void Sort();

  private:
    struct SortKey {
        int queue;
        float depth;
        int order;
        uint32_t index;
    };
    std::vector<SortKey> _keys;
    std::vector<DrawItem> _scratch;
    void SortList(std::vector<DrawItem>& items, bool backToFront);
};

}  // namespace engine
