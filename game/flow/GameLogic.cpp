/*
 * Runs a level from build to result almost wholly through events, so the parts that clear, prepare
 * and show it are reached without direct calls. A win or loss counts only while the state handler
 * reports a started run; it then starts a delayed routine that opens the result popup. The
 * routine's handle is kept so that a restart can cancel it. The earned-currency counter and the
 * event relay beside the loop subscribe while enabled and detach when disabled.
 */
#include "game/flow/GameLogic.h"

#include "engine/core/Log.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/GameScreen.h"
#include "game/flow/GlobalParameters.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PlayerStats.h"
#include "game/gameplay/level/SegmentLevelLogic.h"

namespace game {

int KilledEnemiesInLevel() {
    return SegmentLevelLogic::EnemyKills;
}

// InGameEarnedCurrency -------------------------------------------------------------------------
void InGameEarnedCurrency::WhenEnabled() {
    // Remembers the currency actually subscribed to, so WhenDisabled detaches from that one even
    // if ObservedCurrency is reassigned in between.
    _observed = ObservedCurrency;
    if (Currency* c = _observed.Get()) c->CountChanged.Add(this, &InGameEarnedCurrency::OnCountChanged);
    // EndGame zeroes the count before LevelWinPopup pays for kills, so the win reward holds what
    // arrives after the end of the run, the kill payment included.
    _eventDisposal.Add(EventManager::Add(GameStatesEM::EndGame, this, &InGameEarnedCurrency::ResetEarned));
}

void InGameEarnedCurrency::WhenDisabled() {
    if (Currency* c = _observed.Get()) c->CountChanged.Remove(this, &InGameEarnedCurrency::OnCountChanged);
    _observed.Reset();
    _eventDisposal.Dispose();
}

// SoGameEventsProvider -------------------------------------------------------------------------
void SoGameEventsProvider::WhenCreated() {
    _handler.Reset(GetComponent<GameStateHandler>());
}

void SoGameEventsProvider::WhenEnabled() {
    // The handler subscribed to is held apart from _handler, so both listeners are removed from
    // the same object they were added to.
    _subscribed = _handler;
    if (GameStateHandler* h = _subscribed.Get()) {
        h->Started.Add(this, &SoGameEventsProvider::OnStarted);
        h->Ended.Add(this, &SoGameEventsProvider::OnEnded);
    }
}

void SoGameEventsProvider::WhenDisabled() {
    if (GameStateHandler* h = _subscribed.Get()) {
        h->Started.Remove(this, &SoGameEventsProvider::OnStarted);
        h->Ended.Remove(this, &SoGameEventsProvider::OnEnded);
    }
    _subscribed.Reset();
}

void SoGameEventsProvider::OnStarted() {
    if (VoidEvent* e = _gameStarted.Get()) e->Invoke();
}

void SoGameEventsProvider::OnEnded() {
    if (VoidEvent* e = _gameEnded.Get()) e->Invoke();
}

// GameLogic ------------------------------------------------------------------------------------
void GameLogic::WhenCreated() {
    _instance.Reset(this);
    if (!States) States.Reset(GetComponentInChildren<GameStateHandler>(true));
    if (!_earned) _earned.Reset(GetComponentInChildren<InGameEarnedCurrency>(true));
    _dispose.Add(EventManager::Add(MainEnumEvent::NextLevel, this, &GameLogic::NextLevel));
    _dispose.Add(EventManager::Add(MainEnumEvent::Restart, this, &GameLogic::Restart));
    _dispose.Add(EventManager::Add(MainEnumEvent::Win, this, &GameLogic::LevelWin));
    _dispose.Add(EventManager::Add(MainEnumEvent::Fail, this, &GameLogic::LevelFail));
    _dispose.Add(EventManager::Add(MainEnumEvent::Pause, this, &GameLogic::SetPause));
}

void GameLogic::WhenDestroyed() {
    _dispose.Dispose();
}

// The first restart waits for the first frame because listeners such as GameScreen's register on
// creation; raised earlier, its popup request could go unheard.
void GameLogic::AtFirstFrame() {
    EventManager::Invoke(MainEnumEvent::Restart);
}

// Looks the handler up again while the reference is empty. It can still return null, so callers
// test the result.
GameStateHandler* GameLogic::Handler() {
    if (!States) States.Reset(GameStateHandler::Instance());
    return States.Get();
}

void GameLogic::Restart() {
    RestartWith(&LevelManager::Restart);
}

void GameLogic::RestartWith(void (*build)()) {
    // A level rebuilt while an end delay runs must not get the old level's popup.
    if (_pending) StopRoutine(_pending);
    // A run left from the pause popup ends first (its tutorial prompt, HUD and aiming with it), so
    // the rebuilt level waits behind the start popup; the next attempt never starts paused, nor
    // under a pause popup left from the last one.
    GameStateHandler* h = Handler();
    // An abandoned run gets EndGame without OnWin or OnFail: it adds no win and opens no result
    // popup, but its earned count is still reset.
    if (h && h->IsStarted()) EventManager::Invoke(GameStatesEM::EndGame);
    if (GameScreen* screen = GameScreen::Instance()) screen->CloseLevelPopups();
    if (h && h->IsPaused()) h->SetIsPaused(false);
    PrepareGameWith(build);
    StartGame();
}

void GameLogic::PrepareGame() {
    PrepareGameWith(&LevelManager::Restart);
}

// The build runs last, once listeners have cleared the old level and prepared the level and
// player; building first would expose the new level to the Clear event.
void GameLogic::PrepareGameWith(void (*build)()) {
    EventManager::Invoke(MainEnumEvent::Clear);
    EventManager::Invoke<LevelDataBase*>(MainEnumEvent::PrepareLevel, LevelManager::CurrentLevelData());
    EventManager::Invoke<LevelDataBase*>(MainEnumEvent::PreparePlayer, LevelManager::CurrentLevelData());
    EventManager::Invoke(MainEnumEvent::PrepareGame);
    build();
}

// Both counters rise on each restart, the first one at launch included, and before the start popup
// is closed.
void GameLogic::StartGame() {
    PlayerStats::SetPlaysCount(PlayerStats::PlaysCount() + 1);
    GlobalParameters::SetAttemptCount(GlobalParameters::AttemptCount() + 1);
    EventManager::Invoke(PopupsEnum::OpenStartGame);
}

// A win that arrives while no run is started is dropped. The win is counted before the events go
// out, so their listeners read the new total.
void GameLogic::LevelWin() {
    GameStateHandler* h = Handler();
    if (!h || !h->IsStarted()) return;
    PlayerStats::SetWinsCount(PlayerStats::WinsCount() + 1);
    EventManager::Invoke(GameStatesEM::EndGame);
    EventManager::Invoke(GameStatesEM::OnWin);
    GameLoopDelaysConfig* d = GameLoopDelaysConfig::Instance();
    // Falls back to 3 seconds without the configuration. RestartWith stops this routine through
    // _pending.
    _pending = StartRoutine(WinAfter(d ? d->AfterWin : 3.0f));
}

engine::Routine GameLogic::WinAfter(float seconds) {
    co_await engine::WaitSeconds(seconds);
    LevelWinPopup();
}

// Kills are read after the delay, and still belong to the finished level because a restart would
// have cancelled this call.
void GameLogic::LevelWinPopup() {
    CurrencyConfig* cc = CurrencyConfig::Instance();
    InGameEarnedCurrency* earned = _earned.Get();
    if (earned && earned->ObservedCurrency && cc) {
        Currency* c = earned->ObservedCurrency.Get();
        // Widened before multiplying: 100000 kills at 50000 each make 5000000000, beyond a 32-bit
        // int. The payment must precede GenerateReward, which reads the count.
        c->Add(static_cast<int64_t>(KilledEnemiesInLevel()) * cc->CurrencyForKillEnemy);  // saturates
    }
    SoundPlayer::PlaySoundFx("Win");
    // The event carries a bare pointer, so this member owns the reward until the next win replaces
    // it. Without a counter the popup gets an empty reward, not null.
    _reward = earned ? earned->GenerateReward() : std::make_unique<CurrencyReward>();
    EventManager::Invoke<CurrencyReward*>(PopupsEnum::OpenWinPopup, _reward.get());
}

// Follows the same path as a win, but pays nothing for kills and leaves the saved wins alone.
void GameLogic::LevelFail() {
    GameStateHandler* h = Handler();
    if (!h || !h->IsStarted()) return;
    EventManager::Invoke(GameStatesEM::EndGame);
    EventManager::Invoke(GameStatesEM::OnFail);
    GameLoopDelaysConfig* d = GameLoopDelaysConfig::Instance();
    _pending = StartRoutine(FailAfter(d ? d->AfterLose : 3.0f));
}

engine::Routine GameLogic::FailAfter(float seconds) {
    co_await engine::WaitSeconds(seconds);
    LevelFailPopup();
}

void GameLogic::LevelFailPopup() {
    SoundPlayer::PlaySoundFx("Lose");
    EventManager::Invoke(PopupsEnum::OpenLosePopup);
}

// Unlocking comes first because the restart reads the current level from LevelManager.
void GameLogic::NextLevel() {
    LevelManager::UnlockNextLevel();
    EventManager::Invoke(MainEnumEvent::Restart);
}

void GameLogic::SetPause() {
    if (GameStateHandler* h = Handler()) h->SetPause(true);
}

void RegisterGameLoopTypes() {
    engine::RegisterType<GameLoopDelaysConfig>();
    engine::RegisterType<InGameEarnedCurrency>();
    engine::RegisterType<SoGameEventsProvider>();
    engine::RegisterType<GameLogic>();
}

}  // namespace game
