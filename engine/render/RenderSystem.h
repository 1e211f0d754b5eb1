// RenderSystem: the render module's part of the frame. It simulates particles (OnAnimate), and in
// OnRender builds one RenderQueue per enabled camera (culling, visibility hooks, particle and line
// geometry, sorting: opaque front to back, transparent back to front), then hands the queues and
// the UI batches to its backend. Without a backend (headless runs) it does all of that but draws
// nothing; a headless run nobody looks at may skip the draw lists too (SetBuildDrawLists).
//
// Index
//   FrameLighting            sun direction and colour, ambient, fog of the frame
//   RenderBackend            what draws a frame (the GL backend; tests may add their own)
//   RenderSystem::CreateHeadless / CreateGl   the two usual set-ups
//   RenderSystem::Active     the system Renderer::RenderFrame forwards to (the last one created)
//   RenderFrame / SaveScreenshot / Queues / Stats
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/UiBatch.h"

namespace engine {

struct FrameLighting {
    Vector3 lightDirection{0, -1, 0};   // direction the light travels (world)
    Color lightColor = Color::Black();  // colour x intensity; black when there is no light
    Color ambient{0.2f, 0.2f, 0.2f, 1};
    bool fog = false;
    Color fogColor = Color::Grey();
    float fogStart = 0, fogEnd = 300;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void BeginFrame(Vector2Int drawableSize) { (void)drawableSize; }
    virtual void DrawFrame(const std::vector<RenderQueue>& queues, const UiBatch& ui,
                           const FrameLighting& lighting, Vector2Int drawableSize) = 0;
    virtual bool SaveScreenshot(const std::string& path) = 0;
    virtual const char* Name() const = 0;
};

class RenderSystem : public Subsystem {
  public:
    struct Stats {
        size_t renderers = 0;  // enabled renderers considered
        size_t drawn = 0;      // draw items over all cameras
        size_t culled = 0;     // renderer x camera pairs rejected by the frustum
        size_t particles = 0;  // live particles
        size_t uiVertices = 0;
        size_t cameras = 0;
    };

    // backend null: headless. drawableSize: asked every frame to size the Screen (null: keep Screen's size).
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr,
                          std::function<Vector2Int()> drawableSize = {});
    ~RenderSystem() override;

    static std::unique_ptr<RenderSystem> CreateHeadless();
    // Needs the window's GL context to be current. gles: the context is OpenGL ES 3.0.
    static std::unique_ptr<RenderSystem> CreateGl(bool gles, std::function<Vector2Int()> drawableSize = {});
    static RenderSystem* Active();

    const char* Name() const override { return "Render"; }
    void OnAnimate(float dt) override;  // particle simulation
    void OnRender() override;           // RenderFrame()
    void OnShutdown() override;

    void RenderFrame();
    bool SaveScreenshot(const std::string& path);
    bool HasGl() const { return _backend != nullptr; }
    RenderBackend* Backend() const { return _backend.get(); }

    const std::vector<RenderQueue>& Queues() const { return _queues; }
    const FrameLighting& Lighting() const { return _lighting; }
    const Stats& LastStats() const { return _stats; }
    uint64_t FrameIndex() const { return _frame; }
    // Simulate particles when OnAnimate runs (off for runs that step particles by hand).
    void SetSimulateParticles(bool on) { _simulateParticles = on; }
    // Off for a headless run nobody sees: no draw lists are filled or sorted (Queues() hold the
    // cameras with empty lists, Stats count no draws), and the cameras cull only the renderers whose
    // objects have visibility hooks, which get them as when drawn (IsVisible of the others is not
    // kept). A system with a backend always fills them.
    void SetBuildDrawLists(bool on) { _buildDrawLists = on; }

  private:
    void BuildLighting();
    void BuildQueues();
    void UpdateVisibility();
    std::unique_ptr<RenderBackend> _backend;
    std::function<Vector2Int()> _drawableSize;
    std::vector<RenderQueue> _queues;
    std::vector<Camera*> _cameras;  // scratch of BuildQueues
    FrameLighting _lighting;
    Stats _stats;
    uint64_t _frame = 0;
    bool _simulateParticles = true;
    bool _buildDrawLists = true;
    std::vector<class Renderer*> _scratch;
};

}  // namespace engine
