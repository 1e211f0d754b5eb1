/*
 * Fits panels into the screen area the device reports as usable, by turning that pixel rectangle
 * into anchors between 0 and 1. Helpers join a shared list on creation, and the one at its front
 * compares the screen with the last values seen. A change of shape raises a static event, while a
 * change of safe area re-anchors the whole list.
 */
#include "game/flow/CanvasHelper.h"

#include <algorithm>

#include "engine/render/Screen.h"

namespace game {

namespace {
engine::Vector2 ScreenSize() {
    return {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
}
bool SameRect(engine::Rect a, engine::Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

bool CanvasHelper::IsMobilePlatform() {
#if defined(__ANDROID__) || defined(__APPLE__) && defined(TARGET_OS_IPHONE)
    return true;
#else
    return false;
#endif
}

std::pair<engine::Vector2, engine::Vector2> CanvasHelper::SafeAreaAnchors(engine::Rect area,
                                                                          engine::Vector2 px) {
    // Without a screen size there is nothing to divide by, so the panel fills its parent. A 1000
    // by 2000 screen with area (0, 100, 1000, 1800) gives (0, 0.05) to (1, 0.95).
    if (px.x <= 0 || px.y <= 0) return {{0, 0}, {1, 1}};
    return {{area.x / px.x, area.y / px.y}, {(area.x + area.width) / px.x, (area.y + area.height) / px.y}};
}

void CanvasHelper::WhenCreated() {
    if (std::find(helpers.begin(), helpers.end(), this) == helpers.end()) helpers.push_back(this);
    // Seeded once for all helpers: a later one must not overwrite these values, or a change
    // EachFrame has not yet seen would be lost.
    if (!screenChangeVarsInitialized) {
        const engine::Vector2 s = ScreenSize();
        lastLandscapeOrientation = s.x > s.y;
        lastResolution = s;
        lastSafeArea = engine::Screen::SafeArea();
        screenChangeVarsInitialized = true;
    }
    ApplySafeArea();
}

void CanvasHelper::WhenDestroyed() {
    std::erase(helpers, this);
}

void CanvasHelper::ApplySafeArea() {
    engine::UiRect* safe = safeAreaTransform.Get();
    if (!safe) return;
    // A screen-space canvas covers the screen, so its pixel rectangle is the screen's.
    auto [mn, mx] = SafeAreaAnchors(engine::Screen::SafeArea(), ScreenSize());
    if (engine::UiRect* up = upPanel.Get()) up->SetAnchors({0, mx.y}, {1, 1});
    if (engine::UiRect* notDown = safeAreaTransformNotDown.Get())
        notDown->SetAnchors({notDown->AnchorMin().x, mn.y}, mx);
    safe->SetAnchors(mn, mx);
}

void CanvasHelper::EachFrame() {
    // Only the front helper watches, so a change raises one event however many exist; when it is
    // destroyed, the next in the list takes over.
    if (helpers.empty() || helpers.front() != this) return;
    const engine::Vector2 s = ScreenSize();
    if (IsMobilePlatform()) {
        const bool landscape = s.x > s.y;
        // A mobile size change that keeps the orientation raises nothing. The new state is stored
        // before the event, so listeners read it.
        if (landscape != lastLandscapeOrientation) {
            lastLandscapeOrientation = landscape;
            lastResolution = s;
            _isLandscape = landscape;
            onOrientationChange.Invoke();
        }
    } else if (s.x != lastResolution.x || s.y != lastResolution.y) {
        lastResolution = s;
        _isLandscape = s.x > s.y;
        onResolutionChange.Invoke();
    }
    // The safe area follows a resized window on the desktop too, so panels never leave it.
    const engine::Rect area = engine::Screen::SafeArea();
    if (!SameRect(area, lastSafeArea)) {
        lastSafeArea = area;
        for (CanvasHelper* h : helpers) h->ApplySafeArea();
    }
}

engine::Vector2 CanvasHelper::GetCanvasSize() {
    if (helpers.empty() || !helpers.front()->rectTransform) return ScreenSize();
    return helpers.front()->rectTransform->Size();
}

engine::Vector2 CanvasHelper::GetSafeAreaSize() {
    for (CanvasHelper* h : helpers)
        if (h->safeAreaTransform) return h->safeAreaTransform->Size();
    return GetCanvasSize();
}

}  // namespace game
