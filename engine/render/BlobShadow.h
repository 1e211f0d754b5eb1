// BlobShadow: a soft dark disc on the ground under a character (a flat quad in its object's XZ
// plane, so it follows the object's position, yaw and scale). Cheaper and calmer than real shadows.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class BlobShadow : public Renderer {
  public:
    SS_CLASS(BlobShadow, Renderer)
    SS_FIELDS(_size, _opacity)

    Vector2 Size() const { return _size; }
    void SetSize(Vector2 s) { _size = s; }
    float Opacity() const { return _opacity; }
    void SetOpacity(float a) { _opacity = Mathf::Clamp01(a); }

    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

  private:
    Vector2 _size{1, 1};
    float _opacity = 0.5f;
};

}  // namespace engine
