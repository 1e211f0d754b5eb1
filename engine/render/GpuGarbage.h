// GPU names of destroyed meshes and textures, kept until the GL renderer can delete them in its
// own context (assets may die when no context is current, e.g. at shutdown or in headless runs).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/UiBatch.h"

namespace engine::internal {

class GpuGarbage {
  public:
    struct Names {
        uint32_t vao = 0, vbo = 0, ibo = 0, texture = 0;
        uint64_t contextGeneration = 0;
    };
    static void ReleaseMesh(const Mesh::GpuHandle& h) {
        Queue().push_back({h.vao, h.vbo, h.ibo, 0, h.contextGeneration});
    }
    static void ReleaseTexture(const Texture::GpuHandle& h) {
        Queue().push_back({0, 0, 0, h.name, h.contextGeneration});
    }
    static std::vector<Names>& Queue() {
        static std::vector<Names> q;
        return q;
    }
};

}  // namespace engine::internal
