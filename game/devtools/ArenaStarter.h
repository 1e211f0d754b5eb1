// Runs a level scene on its own, without the menus: starts the game at the first frame, and after
// a win or a loss ends it and loads the scene again, so a level can be played by hand.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "game/core/events/EventDisposal.h"

namespace game {

class ArenaStarter : public engine::Behaviour {
  public:
    SS_CLASS(ArenaStarter, engine::Behaviour)
    SS_FIELDS(_restartDelay, _sceneName, _bakeNavMesh)

    float _restartDelay = 3;
    std::string _sceneName;  // empty: no reload
    bool _bakeNavMesh = true;

  protected:
    void AtFirstFrame() override;
    void WhenDestroyed() override { _disposal.Dispose(); }

  private:
    void OnEnd();
    void OnPause();
    engine::Routine Begin();
    engine::Routine Restart();
    EventDisposal _disposal;
    bool _ended = false;
};

}  // namespace game
