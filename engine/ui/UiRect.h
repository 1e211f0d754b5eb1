// UiRect: the rectangle of an interface element, placed in its parent's rectangle by anchors.
//
// Index
//   anchors           _anchorMin / _anchorMax: corners of the anchor box as fractions of the parent rect
//   pivot             the point (0..1 of the own rect) that _anchoredPosition places and that scales
//                     and rotations turn about
//   size              _sizeDelta: own size minus the anchor box's size (the size itself when anchors meet)
//   offsets           OffsetMin / OffsetMax: the corners' distances from the anchor box's corners
//   LocalRect         the rectangle in the element's own units, relative to its pivot
//   GetWorldCorners   the four corners in world space (bottom-left, top-left, top-right, bottom-right);
//                     on a screen-space canvas world units are window pixels, origin bottom-left
//   UpdateLayout      writes the element's transform from its anchors (the UI system does it each frame;
//                     call it to read positions at once after a change)
//   ComputeLayout     the pure anchor maths used by UpdateLayout
//
// The transform's local position is kept in step: a script or a tween that moves the transform moves
// the anchored position with it, so moves made by effects survive the next layout.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine {

struct RectLayout {
    Vector2 localPosition;  // of the pivot, in the parent's units relative to the parent's pivot
    Vector2 size;
};

class UiRect : public Component {
  public:
    SS_CLASS(UiRect, Component)
    SS_FIELDS(_anchorMin, _anchorMax, _anchoredPosition, _sizeDelta, _pivot)

    Vector2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 v) {
        _anchorMin = v;
        MarkDirty();
    }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 v) {
        _anchorMax = v;
        MarkDirty();
    }
    void SetAnchors(Vector2 mn, Vector2 mx) {
        _anchorMin = mn;
        _anchorMax = mx;
        MarkDirty();
    }
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v) {
        _sizeDelta = v;
        MarkDirty();
    }
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 v) {
        _pivot = v;
        MarkDirty();
    }

    Vector2 OffsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax() const;
    void SetOffsetMax(Vector2 v);
    // Stretches over the whole parent with the given insets (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // Size and rectangle in own units (valid after a layout).
    Vector2 Size() const;
    Rect LocalRect() const;
    void GetWorldCorners(Vector3 out[4]) const;
    // Axis-aligned bounds of the world corners (screen pixels on a screen-space canvas).
    Rect WorldRect() const;
    // Whether a world-space point (z ignored) lies inside the rectangle, honouring rotation and scale.
    bool ContainsWorldPoint(Vector2 p) const;
    // The point in own units (relative to the pivot) under a world-space point.
    Vector2 WorldToLocal(Vector2 p) const;

    UiRect* ParentRect() const;
    // Size of the parent's rectangle (the screen-sized canvas rect for a root element).
    Vector2 ParentSize() const;
    void UpdateLayout();
    // The same with the parent's rectangle already known (null: none).
    void UpdateLayout(UiRect* parent);
    // Lays out the chain from the root canvas down to this element now, so a read made before
    // the canvas itself was enabled (an object earlier in the scene) sees the final place.
    void EnsureLayout();

    // Places itself in the parent's rectangle (parents are created first, so a whole subtree
    // being created lays itself out top down).
    void WhenCreated() override;
    // The UiRect of an object, or null.
    static UiRect* Of(const SceneObject* go) { return go ? go->GetComponent<UiRect>() : nullptr; }

    static RectLayout ComputeLayout(Vector2 parentSize, Vector2 parentPivot, Vector2 anchorMin,
                                    Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                                    Vector2 sizeDelta);

    // Set by a canvas on its own rectangle: size and placement come from the screen.
    void SetDrivenByCanvas(bool driven) { _drivenByCanvas = driven; }
    void DriveFromCanvas(Vector2 size) {
        _anchorMin = _anchorMax = {0, 0};
        _pivot = {0.5f, 0.5f};
        _sizeDelta = _size = size;
        _drivenByCanvas = true;
        _dirty = false;
    }
    bool IsDrivenByCanvas() const { return _drivenByCanvas; }

  private:
    void MarkDirty() { _dirty = true; }
    void SyncWritten();
    Vector2 AnchorReference(Vector2 parentSize, Vector2 parentPivot) const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _anchoredPosition{0, 0};
    Vector2 _sizeDelta{100, 100};
    Vector2 _pivot{0.5f, 0.5f};

    // Runtime
    Vector2 _size{100, 100};
    Vector2 _written{0, 0};  // local position this component last wrote
    bool _hasWritten = false;
    bool _dirty = true;
    bool _drivenByCanvas = false;
};

}  // namespace engine
