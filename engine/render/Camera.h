// Camera: a view into the scene. Screen coordinates are pixels with the origin at the bottom-left;
// the world is left-handed (+X right, +Y up, +Z forward) and a camera looks along its +Z.
//
// Index
//   Camera::ClearFlags           Skybox, SolidColor, Depth, Nothing
//   FieldOfView / near / far     vertical field of view in degrees, clip distances
//   Orthographic / Size          orthographic projection with half-height `Size`
//   BackgroundColor / Depth / CullingMask / Rect (normalised viewport)
//   ViewMatrix / ProjectionMatrix / ViewProjection   GL-ready matrices (right-handed clip space)
//   WorldToScreenPoint / ScreenToWorldPoint / ScreenPointToRay       pixels <-> world
//   WorldToViewportPoint / ViewportToWorldPoint / ViewportPointToRay 0..1 <-> world
//   Camera::Main / AllCameras    "MainCamera"-tagged enabled camera first, else the first camera
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Behaviour {
  public:
    enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

    SS_CLASS(Camera, Behaviour)
    SS_FIELDS(_fieldOfView, _nearClipPlane, _farClipPlane, _clearFlags, _backgroundColor, _depth,
              _cullingMask, _orthographic, _orthographicSize, _viewportRect)

    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = Mathf::Clamp(degrees, 0.01f, 179.0f); }
    float NearClipPlane() const { return _nearClipPlane; }
    void SetNearClipPlane(float d) { _nearClipPlane = d; }
    float FarClipPlane() const { return _farClipPlane; }
    void SetFarClipPlane(float d) { _farClipPlane = d; }
    ClearFlags GetClearFlags() const { return _clearFlags; }
    void SetClearFlags(ClearFlags f) { _clearFlags = f; }
    Color BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(Color c) { _backgroundColor = c; }
    float Depth() const { return _depth; }  // lower draws first
    void SetDepth(float d) { _depth = d; }
    int CullingMask() const { return _cullingMask; }
    void SetCullingMask(int mask) { _cullingMask = mask; }
    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool on) { _orthographic = on; }
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float s) { _orthographicSize = s; }
    // Normalised viewport (x, y, width, height in 0..1 of the screen).
    Rect ViewportRect() const { return _viewportRect; }
    void SetViewportRect(Rect r) { _viewportRect = r; }

    // The camera's rectangle on the screen, in pixels.
    Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // x, y in pixels; z = distance in front of the camera along its forward axis (world units).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const;
    Ray ScreenPointToRay(Vector3 screen) const { return ScreenPointToRay(Vector2(screen)); }
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Ray ViewportPointToRay(Vector2 viewport) const;

    static Camera* Main();
    // Enabled cameras in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    ~Camera() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    Vector3 ViewportFromScreen(Vector3 screen) const;
    float _fieldOfView = 60;
    float _nearClipPlane = 0.3f;
    float _farClipPlane = 1000;
    ClearFlags _clearFlags = ClearFlags::Skybox;
    Color _backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float _depth = 0;
    int _cullingMask = -1;
    bool _orthographic = false;
    float _orthographicSize = 5;
    Rect _viewportRect{0, 0, 1, 1};
};

}  // namespace engine

SS_ENUM_NAMES(engine::Camera::ClearFlags, Skybox, SolidColor, Depth, Nothing)
