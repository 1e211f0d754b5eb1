// CanvasGroup: alpha, interactability and pointer blocking for an element and everything under it.
// Alphas multiply down the hierarchy; a group that does not block lets the pointer pass through all
// its elements; a group that is not interactable makes the controls under it ignore the pointer.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine {

class CanvasGroup : public Behaviour {
  public:
    SS_CLASS(CanvasGroup, Behaviour)
    SS_FIELDS(_alpha, _interactable, _blocksRaycasts, _ignoreParentGroups)
    SS_METHODS(SetAlpha, SetInteractable, SetBlocksRaycasts)

    float Alpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool v) { _interactable = v; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool v) { _blocksRaycasts = v; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool v) { _ignoreParentGroups = v; }

    // The combined state of the groups above and on an object.
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static State Resolve(const SceneObject* go);

  private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

// RectMask: clips the drawing and the pointer of everything under it to its rectangle (axis-aligned
// in screen pixels), as a scroll view's viewport does.
class RectMask : public Behaviour {
  public:
    SS_CLASS(RectMask, Behaviour)
    SS_FIELDS()
};

}  // namespace engine
