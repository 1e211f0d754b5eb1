// SegmentFadeTargets: hands the living enemies of the current segment to a fading controller, so
// that what hides one of them from the camera fades.
#pragma once

#include "engine/core/Component.h"
#include "game/visual/FadeableController.h"

namespace game {

class SegmentFadeTargets : public engine::Behaviour {
  public:
    SS_CLASS(SegmentFadeTargets, engine::Behaviour)
    SS_FIELDS(_controller)

    engine::Ref<FadeableController> _controller;

    // Sets the controller's targets from the current segment (each frame calls it).
    void Refresh();

  protected:
    void EachFrame() override { Refresh(); }
};

}  // namespace game
