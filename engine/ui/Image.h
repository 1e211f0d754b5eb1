// Image: a coloured rectangle, optionally textured with a sprite, drawn whole, nine-sliced or filled.
//
// Index
//   Type          Simple, Sliced (borders keep their size, _border in sprite pixels: left, bottom,
//                 right, top), Filled (only the part given by the fill amount)
//   FillMethod    Horizontal, Vertical, Radial180, Radial360
//   _fillOrigin   Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
//                 Radial360: where the sweep starts, 0 bottom, 1 right, 2 top, 3 left.
//                 Radial180: the edge the half-disc stands on, 0 bottom, 1 left, 2 top, 3 right.
//   _fillClockwise  direction of the radial sweeps
//   _preserveAspect  Simple and Filled images keep the sprite's proportions inside the rectangle
#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial180, Radial360 };
    SS_CLASS(Image, Graphic)
    SS_FIELDS(_sprite, _type, _fillMethod, _fillOrigin, _fillAmount, _fillClockwise, _preserveAspect, _border)
    SS_METHODS(SetFillAmount)

    Texture* Sprite() const { return _sprite.Get(); }
    void SetSprite(Texture* t) { _sprite.Reset(t); }
    Type GetType() const { return _type; }
    void SetType(Type t) { _type = t; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod m) { _fillMethod = m; }
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int o) { _fillOrigin = o; }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float v) { _fillAmount = v < 0 ? 0 : (v > 1 ? 1 : v); }
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool v) { _fillClockwise = v; }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool v) { _preserveAspect = v; }
    Vector4 Border() const { return _border; }
    void SetBorder(Vector4 b) { _border = b; }

    const Texture* MainTexture() const override { return _sprite.Get(); }
    void Populate(UiMeshBuilder& out, const PopulateContext& ctx) override;

  private:
    Rect DrawRect() const;
    void PopulateSliced(UiMeshBuilder& out, Rect r, const engine::Color& c) const;
    void PopulateRadial(UiMeshBuilder& out, Rect r, const engine::Color& c) const;

    Ref<Texture> _sprite;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    int _fillOrigin = 0;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    bool _preserveAspect = false;
    Vector4 _border{0};
};

}  // namespace engine

SS_ENUM_NAMES(engine::Image::Type, Simple, Sliced, Filled)
SS_ENUM_NAMES(engine::Image::FillMethod, Horizontal, Vertical, Radial180, Radial360)
