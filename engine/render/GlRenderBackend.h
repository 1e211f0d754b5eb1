// GlRenderBackend: draws the render queues with OpenGL 3.3 core or OpenGL ES 3.0 (the same
// shaders and calls on both; GL through libepoxy). Needs the window's context to be current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"

namespace engine {

class GlRenderBackend : public RenderBackend {
  public:
    explicit GlRenderBackend(bool gles);
    ~GlRenderBackend() override;
    GlRenderBackend(const GlRenderBackend&) = delete;
    GlRenderBackend& operator=(const GlRenderBackend&) = delete;

    void DrawFrame(const std::vector<RenderQueue>& queues, const UiBatch& ui, const FrameLighting& lighting,
                   Vector2Int drawableSize) override;
    bool SaveScreenshot(const std::string& path) override;
    const char* Name() const override { return _gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

    // Reads the frame just drawn as RGBA8, top row first (alpha forced to opaque).
    bool ReadPixels(std::vector<uint8_t>& out, int& width, int& height);
    // Counters of the last frame.
    size_t DrawCalls() const { return _drawCalls; }

    // Compiles a shader pair with the preamble of this context; throws std::runtime_error with
    // the driver's log on failure.
    static uint32_t BuildProgram(bool gles, const char* vertexBody, const char* fragmentBody,
                                 const char* name);

  private:
    struct Program {
        uint32_t id = 0;
        int model = -1, viewProj = -1, normalMatrix = -1, uvTransform = -1, texture = -1, color = -1,
            emission = -1, lightDir = -1, lightColor = -1, ambient = -1, lit = -1, fogFade = -1, useFog = -1,
            cameraPos = -1, fogColor = -1, fog = -1, screen = -1, invViewProj = -1, mode = -1, top = -1,
            horizon = -1, bottom = -1, exponent = -1, exposure = -1, rotation = -1, cube = -1, panorama = -1,
            alphaTexture = -1;
    };
    void Load(Program& p);
    void CollectGarbage();
    // `alphaUniform`: the bound program's u_alphaTexture, told whether the texture holds coverage only.
    void BindTexture(const class Texture* t, int unit, int alphaUniform = -1);
    uint32_t CubeTexture(const class Material* m);
    void PrepareMesh(const class Mesh* m);
    void SetMaterialState(const class Material* m);
    void SetFrameUniforms(const Program& p, const RenderQueue& q, const FrameLighting& l);
    void DrawSky(const RenderQueue& q);
    void DrawItems(const std::vector<DrawItem>& items, const RenderQueue& q, const UiBatch& ui,
                   const FrameLighting& l);
    void UploadDynamic(const void* data, size_t bytes);
    void DrawScreenUi(const UiBatch& ui, Vector2Int size);

    bool _gles;
    uint64_t _generation;
    Program _mesh, _dynamic, _sky, _ui;
    uint32_t _dynamicVao = 0, _dynamicVbo = 0, _uiVao = 0, _uiVbo = 0, _skyVao = 0;
    size_t _dynamicCapacity = 0, _uiCapacity = 0;
    size_t _drawCalls = 0;
    bool _hasFrame = false;
    Vector2Int _frameSize{0, 0};
    // Cached state to skip redundant GL calls.
    int _blend = -1, _cull = -1, _depthWrite = -1;
    uint32_t _boundProgram = 0;
};

}  // namespace engine
