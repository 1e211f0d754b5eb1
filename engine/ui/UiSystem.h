// UiSystem: the engine subsystem that lays out, routes the pointer to and draws every canvas, once per
// frame in the UI phase. UiModule: registers the interface types and the font loader.
//
// Index
//   UiSystem::OnUi         layout -> pointer routing (from Input) -> layout again -> draw submission
//   UiSystem::LayoutAll    layout only (also after every scene load)
//   UiSystem::LayoutCanvas layout of one canvas's subtree (a canvas does it when enabled)
//   UiSystem::Draw         layout and draw submission of every canvas; fills the pointer targets
//   UiSystem::SetPointerFromInput   false: the pointer is fed by hand through EventSystem::Process
//   RegisterUiTypes        every reflected interface type, the ".ttf" / ".otf" loaders
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Canvas;
class Scene;

class UiSystem : public Subsystem {
  public:
    static UiSystem& Instance();

    const char* Name() const override { return "UI"; }
    void OnUi() override;
    void OnShutdown() override;

    void LayoutAll();
    void LayoutCanvas(Canvas* canvas);
    void OnSceneLoaded(Scene* scene);
    void Draw();
    void SetPointerFromInput(bool on) { _pointerFromInput = on; }
    // Off for a run nobody sees (headless, no draw lists): layout and the pointer's targets as
    // always, but no triangles are built or submitted.
    void SetBuildMeshes(bool on) { _buildMeshes = on; }

    // Counters of the last Draw (benchmarks and tests).
    size_t LastElementCount() const { return _elements; }
    size_t LastVertexCount() const { return _vertices; }

  private:
    void Visit(SceneObject* go, UiRect* parentRect, Canvas* canvas, const Matrix4x4* toCanvas, float alpha,
               bool blocks, bool clipped, Rect clip, bool draw);
    std::vector<Canvas*> _canvases;  // reused each walk
    UiMeshBuilder _mesh;
    std::vector<RaycastTarget> _targets;
    UiSystem();
    bool _pointerFromInput = true;
    bool _buildMeshes = true;
    size_t _elements = 0, _vertices = 0;
    size_t _submittedEnd = 0;  // size of the frame's UI list after our submission
    float _pixelScale = 1.0f;
};

void RegisterUiTypes();

}  // namespace engine
