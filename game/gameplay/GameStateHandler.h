// GameStateHandler: whether a level is being played and whether the game is paused. Input, the
// player controller, enemies and cameras poll the two flags every frame. A pause also stops the
// game's clock (time scale 0): enemies, strikes, props, physics and the level's timed routines
// hold where they are and go on exactly from there; popups run on real time and keep moving.
#pragma once

#include "engine/core/Event.h"
#include "game/core/config/StaticInstance.h"
#include "game/core/events/EventDisposal.h"

namespace game {

class GameStateHandler : public StaticInstance<GameStateHandler> {
  public:
    SS_CLASS(GameStateHandler, StaticInstance<GameStateHandler>)
    SS_FIELDS()

    bool IsStarted() const { return _isStarted; }
    void SetIsStarted(bool started) { _isStarted = started; }
    bool IsPaused() const { return _isPaused; }
    void SetIsPaused(bool paused);
    // Toggles the paused flag whatever the argument (every pause request flips it).
    void SetPause(bool isActive);

    engine::Event<> Started;  // after IsStarted became true
    engine::Event<> Ended;    // after IsStarted became false

    // True while the live handler reports a running, unpaused level; false without a handler.
    static bool IsPlaying();

    void OnGameStarted();
    void OnGameEnded();

  protected:
    void AwakeOverride() override;
    void OnDestroyInternal() override;

  private:
    void ApplyClock();
    bool _isStarted = false;
    bool _isPaused = false;
    EventDisposal _dispose;
};

}  // namespace game
