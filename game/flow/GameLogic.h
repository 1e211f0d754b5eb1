// The game loop: takes one level from preparation to a win or a loss and back.
//
// Index
//   GameLoopDelaysConfig   AfterWin / AfterLose (seconds of scaled time)
//   GameLogic              the loop (Restart, LevelWin, LevelFail, NextLevel, SetPause)
//   InGameEarnedCurrency   what one currency earned since the last end of a level -> the win reward
//   SoGameEventsProvider   relays the state handler's start and end to two event assets
//   KilledEnemiesInLevel   enemies killed in the current level
//
// Level start: Restart -> Clear -> PrepareLevel -> PreparePlayer -> PrepareGame -> level built ->
// plays and attempts counted -> OpenStartGame. Win: wins counted -> EndGame -> OnWin -> delay ->
// kill reward -> "Win" -> OpenWinPopup(reward). Loss: EndGame -> OnFail -> delay -> "Lose" ->
// OpenLosePopup.
#pragma once

#include <memory>

#include "game/core/config/ExtendedMonoBehavior.h"
#include "game/core/config/ObjectConfig.h"
#include "game/core/events/EventDisposal.h"
#include "game/core/events/GameEvents.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/meta/Currency.h"

namespace game {

int KilledEnemiesInLevel();

class GameLoopDelaysConfig : public ObjectConfig<GameLoopDelaysConfig> {
  public:
    SS_CLASS(GameLoopDelaysConfig, ObjectConfig<GameLoopDelaysConfig>)
    SS_FIELDS(AfterWin, AfterLose)
    float AfterWin = 3;
    float AfterLose = 3;
};

class InGameEarnedCurrency : public engine::Behaviour {
  public:
    SS_CLASS(InGameEarnedCurrency, engine::Behaviour)
    SS_FIELDS(ObservedCurrency)

    engine::Ref<Currency> ObservedCurrency;

    int Count() const { return _count; }
    std::unique_ptr<CurrencyReward> GenerateReward() const {
        return std::make_unique<CurrencyReward>(ObservedCurrency.Get(), _count);
    }
    void ResetEarned() { _count = 0; }

  protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    void OnCountChanged(int different) { _count += different; }
    int _count = 0;
    engine::Ref<Currency> _observed;
    EventDisposal _eventDisposal;
};

class SoGameEventsProvider : public engine::Behaviour {
  public:
    SS_CLASS(SoGameEventsProvider, engine::Behaviour)
    SS_FIELDS(_gameStarted, _gameEnded)

    engine::Ref<VoidEvent> _gameStarted;
    engine::Ref<VoidEvent> _gameEnded;

  protected:
    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    void OnStarted();
    void OnEnded();
    engine::Ref<GameStateHandler> _handler;
    engine::Ref<GameStateHandler> _subscribed;
};

class GameLogic : public ExtendedMonoBehavior {
  public:
    SS_CLASS(GameLogic, ExtendedMonoBehavior)
    SS_FIELDS(States, _earned)

    engine::Ref<GameStateHandler> States;
    engine::Ref<InGameEarnedCurrency> _earned;

    static GameLogic* Instance() { return _instance.Get(); }

    void Restart();
    // The same restart around another build of the level (the developer console's level moves:
    // LevelManager::LoadNextLevel, LoadPreviewLevel).
    void RestartWith(void (*build)());
    void PrepareGame();
    void StartGame();
    void LevelWin();
    void LevelFail();
    void NextLevel();
    void SetPause();
    // The reward passed with the last OpenWinPopup (kept alive for the popup).
    const CurrencyReward* LastReward() const { return _reward.get(); }
    bool IsEndPending() const { return static_cast<bool>(_pending); }

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;
    void WhenDestroyed() override;

  private:
    GameStateHandler* Handler();
    engine::Routine WinAfter(float seconds);
    engine::Routine FailAfter(float seconds);
    void LevelWinPopup();
    void LevelFailPopup();
    void PrepareGameWith(void (*build)());

    EventDisposal _dispose;
    std::unique_ptr<CurrencyReward> _reward;
    engine::RoutineHandle _pending;
    static inline engine::Ref<GameLogic> _instance;
};

void RegisterGameLoopTypes();

}  // namespace game
