// Crosshair: a screen-space aiming mark drawn from lines (no texture needed): a ring, four ticks with
// a gap in the middle, and a centre dot, each optional. ScreenPoint is where the aim ray goes through.
#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

class Crosshair : public Graphic {
  public:
    SS_CLASS(Crosshair, Graphic)
    SS_FIELDS(_thickness, _gap, _ring, _ticks, _dot, _dotSize, _segments)

    float Thickness() const { return _thickness; }
    void SetThickness(float t) { _thickness = t; }
    float Gap() const { return _gap; }
    void SetGap(float g) { _gap = g; }
    // The centre of the mark in window pixels (origin bottom-left).
    Vector2 ScreenPoint() const;

    void Populate(UiMeshBuilder& out, const PopulateContext& ctx) override;
    bool HitTestLocal(Vector2) const override { return false; }  // never takes the pointer

  private:
    float _thickness = 6;
    float _gap = 12;
    bool _ring = true;
    bool _ticks = true;
    bool _dot = true;
    float _dotSize = 8;
    int _segments = 48;
};

}  // namespace engine
