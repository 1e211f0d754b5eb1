/*
 * Keeps a list of enabled cameras and converts points between world, viewport and screen space.
 * The pixel rectangle, clipped to the screen, gives the aspect ratio, which shapes the projection.
 * Going outwards, a world point passes through view and projection to viewport coordinates from 0
 * to 1, then to pixels. Going back, the inverse matrix turns a viewport point into a ray. In both
 * directions z is the distance along the camera's forward axis, not a depth-buffer value.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cams;
    return cams;
}
}  // namespace

void Camera::WhenEnabled() {
    auto& r = Registry();
    // A repeated enable must not list the camera twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Camera::WhenDisabled() {
    std::erase(Registry(), this);
}

// Also on destruction: an object torn down without its disable hook must not stay listed.
Camera::~Camera() {
    std::erase(Registry(), this);
}

// This is the live list: enabling or disabling a camera while looping over it can invalidate the
// loop's iterators.
const std::vector<Camera*>& Camera::AllCameras() {
    return Registry();
}

// A tagged camera wins wherever it stands in the list; otherwise the active one enabled earliest
// is used, or null if none is active.
Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* c : Registry()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Rect Camera::PixelRect() const {
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    Rect v = _viewportRect;
    float x0 = std::clamp(v.x, 0.0f, 1.0f), y0 = std::clamp(v.y, 0.0f, 1.0f);
    // Both edges are clamped, not the width, so an overhanging rectangle is cut: x 0.75 with width
    // 0.5 keeps 0.25.
    float x1 = std::clamp(v.x + v.width, 0.0f, 1.0f), y1 = std::clamp(v.y + v.height, 0.0f, 1.0f);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::PixelWidth() const {
    return static_cast<int>(std::lround(PixelRect().width));
}
int Camera::PixelHeight() const {
    return static_cast<int>(std::lround(PixelRect().height));
}

float Camera::Aspect() const {
    Rect r = PixelRect();
    // A rectangle without height would divide by zero, so it counts as square.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::ViewMatrix() const {
    const Transform* t = GetTransform();
    // Built from position and rotation only, so the object's scale doesn't distort the view.
    Matrix4x4 world = glm::translate(Matrix4x4(1.0f), t->Position()) * glm::mat4_cast(t->Rotation());
    // The world is left-handed and the camera looks along +Z; GL's eye space looks along -Z.
    return glm::scale(Matrix4x4(1.0f), Vector3(1, 1, -1)) * glm::inverse(world);
}

Matrix4x4 Camera::ProjectionMatrix() const {
    // Near stays above zero and far beyond near, since equal planes would make the projection
    // divide by zero.
    float nearP = std::max(_nearClipPlane, 1e-4f);
    float farP = std::max(_farClipPlane, nearP + 1e-3f);
    float aspect = Aspect();
    if (_orthographic) {
        // The size is half the view's height: 5 shows 10 units from bottom to top.
        float s = _orthographicSize;
        return glm::ortho(-s * aspect, s * aspect, -s, s, nearP, farP);
    }
    return glm::perspective(glm::radians(std::clamp(_fieldOfView, 0.01f, 179.0f)), aspect, nearP, farP);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector4 clip = ViewProjection() * Vector4(world, 1);
    // Clip w is near zero for a point level with the camera in perspective; the floor avoids
    // dividing by zero.
    float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const Transform* t = GetTransform();
    float depth = glm::dot(world - t->Position(), t->Forward());
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, depth};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ViewportFromScreen(Vector3 screen) const {
    Rect r = PixelRect();
    return {r.width > 0 ? (screen.x - r.x) / r.width : 0.0f,
            r.height > 0 ? (screen.y - r.y) / r.height : 0.0f, screen.z};
}

Ray Camera::ViewportPointToRay(Vector2 viewport) const {
    Matrix4x4 inv = glm::inverse(ViewProjection());
    Vector2 ndc = viewport * 2.0f - 1.0f;
    // Clip z of -1 and 1 are the near and far planes, so the ray starts on the near plane, not at
    // the camera.
    Vector4 n = inv * Vector4(ndc, -1, 1);
    Vector4 f = inv * Vector4(ndc, 1, 1);
    Vector3 np = Vector3(n) / n.w, fp = Vector3(f) / f.w;
    return {np, Vec::Normalized(fp - np)};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    return ViewportPointToRay(Vector2(ViewportFromScreen(Vector3(screen, 0))));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    Ray ray = ViewportPointToRay(Vector2(viewport));
    const Transform* t = GetTransform();
    Vector3 fwd = t->Forward();
    // The point on the ray whose distance along the camera's forward axis is viewport.z.
    float along = glm::dot(ray.direction, fwd);
    float startDepth = glm::dot(ray.origin - t->Position(), fwd);
    // With startDepth 0.3, along 0.8 and a wanted depth of 10, d is 9.7 / 0.8 = 12.125. A ray
    // almost square to the forward axis stays at its origin.
    float d = std::fabs(along) > 1e-6f ? (viewport.z - startDepth) / along : 0.0f;
    return ray.GetPoint(d);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ViewportFromScreen(screen));
}

}  // namespace engine
