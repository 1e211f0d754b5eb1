/*
 * Turns the level events into two flags that hold the clock, the pause and the wait for the start.
 * ApplyClock combines them, so lifting one does not release the other. Clear has to come before
 * StartPlay, because the pair walks through the round's two random streams in order.
 */
#include "game/gameplay/GameStateHandler.h"

#include "engine/core/Time.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"

namespace game {

void GameStateHandler::SetPause(bool isActive) {
    (void)isActive;
    _isPaused = !_isPaused;
    ApplyClock();
}

void GameStateHandler::SetIsPaused(bool paused) {
    _isPaused = paused;
    ApplyClock();
}

void GameStateHandler::ApplyClock() {
    engine::Time::SetTimeScale(_isPaused || _waitingForStart ? 0.0f : 1.0f);
}

void GameStateHandler::OnPrepare() {
    _waitingForStart = true;
    ApplyClock();
    // Even streams build levels (props chosen and placed), odd ones play them.
    engine::Random::UseStream(2 * _round);
}

void GameStateHandler::StartPlay() {
    if (GameStateHandler* h = Instance()) {
        // Chosen before StartGame is raised, so its listeners already draw from the play stream.
        // The first round builds on stream 0 and plays on 1; the next builds on 2.
        engine::Random::UseStream(2 * h->_round + 1);
        ++h->_round;
    }
    EventManager::Invoke(GameStatesEM::StartGame);
}

bool GameStateHandler::IsPlaying() {
    GameStateHandler* h = Instance();
    return h && h->_isStarted && !h->_isPaused;
}

void GameStateHandler::OnGameStarted() {
    _isStarted = true;
    _waitingForStart = false;
    ApplyClock();
    Started.Invoke();
}

void GameStateHandler::OnGameEnded() {
    _isStarted = false;
    Ended.Invoke();
}

void GameStateHandler::AwakeOverride() {
    // Both flags begin false, so this brings back the scale of 1 after the loader scene set it to
    // 0.
    ApplyClock();
    _dispose.Add(EventManager::Add(MainEnumEvent::Clear, this, &GameStateHandler::OnPrepare));
    _dispose.Add(EventManager::Add(GameStatesEM::StartGame, this, &GameStateHandler::OnGameStarted));
    _dispose.Add(EventManager::Add(GameStatesEM::EndGame, this, &GameStateHandler::OnGameEnded));
}

void GameStateHandler::OnDestroyInternal() {
    _dispose.Dispose();
    // A scene torn down under the pause or before its start does not leave the next one frozen.
    if (_isPaused || _waitingForStart) engine::Time::SetTimeScale(1.0f);
}

}  // namespace game
