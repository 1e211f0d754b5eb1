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
    engine::Time::SetTimeScale(_isPaused ? 0.0f : 1.0f);
}

bool GameStateHandler::IsPlaying() {
    GameStateHandler* h = Instance();
    return h && h->_isStarted && !h->_isPaused;
}

void GameStateHandler::OnGameStarted() {
    _isStarted = true;
    Started.Invoke();
}

void GameStateHandler::OnGameEnded() {
    _isStarted = false;
    Ended.Invoke();
}

void GameStateHandler::AwakeOverride() {
    _dispose.Add(EventManager::Add(GameStatesEM::StartGame, this, &GameStateHandler::OnGameStarted));
    _dispose.Add(EventManager::Add(GameStatesEM::EndGame, this, &GameStateHandler::OnGameEnded));
}

void GameStateHandler::OnDestroyInternal() {
    _dispose.Dispose();
    // A scene torn down under the pause does not leave the next one frozen.
    if (_isPaused) engine::Time::SetTimeScale(1.0f);
}

}  // namespace game
