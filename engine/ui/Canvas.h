// Canvas: the root of an interface; screen-space (pixels of the window) or world-space (labels in the
// scene). CanvasScaling: scales a screen-space canvas from its reference resolution to the window.
//
// Index
//   Canvas::RenderMode     ScreenSpaceOverlay (drawn over the scene) or WorldSpace (drawn in the scene)
//   Canvas::ScaleFactor    window pixels per canvas unit (screen-space)
//   Canvas::All            enabled root canvases in drawing order (sorting order, then creation);
//                          CollectAll fills a caller's list instead
//
// A canvas lays out its whole subtree when it is enabled (and the UI system lays out every canvas
// after a scene load), and each UiRect lays itself out on creation, so positions read in creation
// hooks or at the first frame are final. UiRect::EnsureLayout serves reads from objects created
// before the canvas.
//   CanvasScaling           ConstantPixelSize or ScaleWithScreenSize from _referenceResolution
//                          (1080 x 1920), blending the width and height ratios by _matchWidthOrHeight
//                          (0 = match width, 1 = match height) on a logarithmic scale
//
// A screen-space canvas drives its own UiRect: its size is the window's size in canvas units,
// its position the window's centre in pixels and its scale the scale factor, so that the world
// position of every element is its pixel position.
#pragma once

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas : public Behaviour {
  public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    SS_CLASS(Canvas, Behaviour)
    SS_FIELDS(_renderMode, _sortingOrder, _worldPixelsPerUnit)

    RenderMode GetRenderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode m) { _renderMode = m; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int o) { _sortingOrder = o; }
    // Pixels per canvas unit: the scaler's factor on screen; for world canvases the text raster scale.
    float ScaleFactor() const { return _scaleFactor; }
    // A canvas under another canvas draws as part of it.
    bool IsRootCanvas() const;

    // Places a screen-space canvas over the window (the UI system calls it each frame).
    void UpdateRoot();

    static std::vector<Canvas*> All();
    static void CollectAll(std::vector<Canvas*>& out);

    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    float _worldPixelsPerUnit = 1.0f;  // glyph raster pixels per canvas unit on a world canvas
    float _scaleFactor = 1.0f;
    uint64_t _order = 0;
};

class CanvasScaling : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    SS_CLASS(CanvasScaling, Component)
    SS_FIELDS(_uiScaleMode, _referenceResolution, _matchWidthOrHeight, _scaleFactor)

    ScaleMode GetScaleMode() const { return _uiScaleMode; }
    void SetScaleMode(ScaleMode m) { _uiScaleMode = m; }
    Vector2 ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vector2 r) { _referenceResolution = r; }
    float MatchWidthOrHeight() const { return _matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float m) { _matchWidthOrHeight = m; }

    float ComputeScale(Vector2 screen) const;
    static float ScaleFor(Vector2 reference, Vector2 screen, float match);

  private:
    ScaleMode _uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 _referenceResolution{1080, 1920};
    float _matchWidthOrHeight = 0.5f;
    float _scaleFactor = 1.0f;  // ConstantPixelSize
};

}  // namespace engine

SS_ENUM_NAMES(engine::Canvas::RenderMode, ScreenSpaceOverlay, WorldSpace)
SS_ENUM_NAMES(engine::CanvasScaling::ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
