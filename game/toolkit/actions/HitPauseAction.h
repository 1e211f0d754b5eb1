// HitPauseAction: freezes the game for a few frames (time scale 0), then gives time back (scale 1),
// also when it is switched off or destroyed mid-pause.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class HitPauseAction : public ActionBase {
  public:
    SS_CLASS(HitPauseAction, ActionBase)
    SS_FIELDS(_framesToPause, _counter)

    void SetFramesToPause(int n) { _framesToPause = n; }
    int Counter() const { return _counter; }
    void Fire() override;
    void EachFrame() override;
    void WhenDisabled() override;

  private:
    int _framesToPause = 5;
    int _counter = 0;
};

}  // namespace game
