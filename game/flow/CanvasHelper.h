// CanvasHelper: fits interface panels into the device's safe area and watches the screen for
// orientation, resolution and safe-area changes (the first live helper watches for all).
//
// Index
//   ApplySafeArea              anchors safeAreaTransform (and upPanel / safeAreaTransformNotDown)
//   SafeAreaAnchors(area, W,H) the anchor maths: (x/W, y/H) .. ((x+w)/W, (y+h)/H)
//   GetCanvasSize, GetSafeAreaSize, isLandscape, onOrientationChange, onResolutionChange
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace game {

class CanvasHelper : public engine::Behaviour {
  public:
    SS_CLASS(CanvasHelper, engine::Behaviour)
    SS_FIELDS(upPanel, canvas, rectTransform, safeAreaTransform, safeAreaTransformNotDown)

    engine::Ref<engine::UiRect> upPanel;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::UiRect> rectTransform;
    engine::Ref<engine::UiRect> safeAreaTransform;
    engine::Ref<engine::UiRect> safeAreaTransformNotDown;

    void ApplySafeArea();
    static std::pair<engine::Vector2, engine::Vector2> SafeAreaAnchors(engine::Rect area,
                                                                       engine::Vector2 canvasPixels);

    static engine::Vector2 GetCanvasSize();
    static engine::Vector2 GetSafeAreaSize();
    static bool isLandscape() { return _isLandscape; }
    static inline engine::Event<> onOrientationChange;
    static inline engine::Event<> onResolutionChange;
    static const std::vector<CanvasHelper*>& Helpers() { return helpers; }

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;
    void EachFrame() override;

  private:
    static bool IsMobilePlatform();
    static inline std::vector<CanvasHelper*> helpers;
    static inline bool screenChangeVarsInitialized = false;
    static inline bool lastLandscapeOrientation = false;
    static inline engine::Vector2 lastResolution{0, 0};
    static inline engine::Rect lastSafeArea{0, 0, 0, 0};
    static inline bool _isLandscape = false;
};

}  // namespace game
