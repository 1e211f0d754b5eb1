// GameStateHandler: whether a level is being played and whether the game is paused. Input, the
// player controller, enemies and cameras poll the two flags every frame. A pause also stops the
// game's clock (time scale 0): enemies, strikes, props, physics and the level's timed routines
// hold where they are and go on exactly from there; popups run on real time and keep moving.
//
// The clock also holds from a level's preparation until play starts, and each of the two starts
// its own stream of the random source: a level is played from the same state however long its
// start popup (and the popups over it) stayed up, so a run never depends on what the menus did.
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
    // True from a level's preparation (MainEnumEvent::Clear) until play starts.
    bool IsWaitingForStart() const { return _waitingForStart; }
    // Starts play: the random source begins the round's play stream, then StartGame is raised.
    static void StartPlay();

    void OnGameStarted();
    void OnGameEnded();

  protected:
    void AwakeOverride() override;
    void OnDestroyInternal() override;

  private:
    void ApplyClock();
    void OnPrepare();
    bool _isStarted = false;
    bool _isPaused = false;
    bool _waitingForStart = false;
    uint64_t _round = 0;  // levels prepared by this handler
    EventDisposal _dispose;
};

}  // namespace game
