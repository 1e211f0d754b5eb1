// Graphic: the base of everything an interface draws (images, texts, the crosshair).
//
// Index
//   Graphic::Color / SetColor      the designer's colour (tweens and animations change it)
//   Graphic::Alpha / SetAlpha      its alpha alone
//   Graphic::RaycastTarget         whether the pointer can hit it
//   Graphic::SetTint               a multiplier controls use for their pressed / disabled look
//   Graphic::Populate              appends its triangles in its own units (relative to the pivot)
//   UiMeshBuilder                  the vertex list Populate writes to
#pragma once

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/UiRect.h"

namespace engine {

struct UiMeshBuilder {
    std::vector<UiVertex> vertices;  // triangle list
    void Quad(Vector2 mn, Vector2 mx, Vector2 uvMin, Vector2 uvMax, const Color& c) {
        UiVertex a{{mn.x, mn.y}, {uvMin.x, uvMin.y}, c}, b{{mn.x, mx.y}, {uvMin.x, uvMax.y}, c};
        UiVertex d{{mx.x, mx.y}, {uvMax.x, uvMax.y}, c}, e{{mx.x, mn.y}, {uvMax.x, uvMin.y}, c};
        vertices.insert(vertices.end(), {a, b, d, a, d, e});
    }
    void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
        vertices.insert(vertices.end(), {a, b, c});
    }
    void Clear() { vertices.clear(); }
};

struct PopulateContext {
    float pixelScale = 1.0f;  // raster pixels per own unit (the canvas scale; texts rasterise at it)
};

class Graphic : public Behaviour {
  public:
    SS_CLASS(Graphic, Behaviour)
    SS_FIELDS(_color, _raycastTarget)
    SS_METHODS(SetColor, SetAlpha)

    const engine::Color& Color() const { return _color; }
    void SetColor(engine::Color c) { _color = c; }
    float Alpha() const { return _color.a; }
    void SetAlpha(float a) { _color.a = a; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool v) { _raycastTarget = v; }
    const engine::Color& Tint() const { return _tint; }
    void SetTint(engine::Color c) { _tint = c; }

    UiRect* GetUiRect() const { return GetComponent<UiRect>(); }
    virtual const Texture* MainTexture() const { return nullptr; }
    virtual void Populate(UiMeshBuilder& out, const PopulateContext& ctx) = 0;
    // Whether a point in own units hits the graphic (the rectangle by default).
    virtual bool HitTestLocal(Vector2 p) const;

  protected:
    engine::Color FinalColor() const { return _color * _tint; }

  private:
    engine::Color _color = engine::Color::White();
    bool _raycastTarget = true;
    engine::Color _tint = engine::Color::White();
};

}  // namespace engine
