// RenderSettings: the scene-wide look (ambient light, linear fog, the sky) and the entry points
// of the per-frame UI submission.
//
// Index
//   RenderSettings::Fog / FogColor / FogStartDistance / FogEndDistance   linear fog
//   RenderSettings::AmbientLight                                         ambient colour added to lit surfaces
//   RenderSettings::Skybox                                               sky material (gradient, cube or
//   panorama) RenderSettings::SubmitUi / SubmitUiWorld                             UI triangles for this
//   frame (UiBatch.h) RenderSettings::Reset                                                back to the
//   defaults (scene loads, tests)
#pragma once

#include <cstddef>

#include "engine/core/Math.h"

namespace engine {

struct UiVertex;
class Texture;
class Material;

class RenderSettings {
  public:
    static bool Fog();
    static void SetFog(bool on);
    static Color FogColor();
    static void SetFogColor(Color c);
    static float FogStartDistance();
    static void SetFogStartDistance(float d);
    static float FogEndDistance();
    static void SetFogEndDistance(float d);

    static Color AmbientLight();
    static void SetAmbientLight(Color c);

    // The scene-wide sky; a camera's Skybox component overrides it for that camera. Null: the camera
    // clears to its background colour. The settings do not own the material.
    static Material* Skybox();
    static void SetSkybox(Material* material);

    // Screen-space UI triangles (pixels, origin bottom-left), drawn after the 3D scene in submission
    // order. `count` is a vertex count (a triangle list). `tex` null = white; `scissor` null = none.
    static void SubmitUi(const UiVertex* verts, size_t count, const Texture* tex, const RectInt* scissor);
    // A world-space canvas: `model` maps canvas pixels to world space; drawn with the transparent
    // scene geometry, depth-tested.
    static void SubmitUiWorld(const Matrix4x4& model, const UiVertex* verts, size_t count, const Texture* tex,
                              const RectInt* scissor = nullptr);

    static void Reset();
};

}  // namespace engine
