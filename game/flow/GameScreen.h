// GameScreen: the game scene's screen. It turns the popup requests of the game loop into popups,
// starts play when the start popup closes, and opens the settings and pause popups.
#pragma once

#include "game/core/events/EventDisposal.h"
#include "game/ui/BaseScreen.h"

namespace game {

class CurrencyReward;

class GameScreen : public BaseScreen {
  public:
    SS_CLASS(GameScreen, BaseScreen)
    SS_FIELDS()
    SS_METHODS(Settings, OpenPause, OpenPausePopup)

    static GameScreen* Instance() { return _instance.Get(); }

    void OpenStartGame();
    void OpenLosePopup();
    void OpenWinPopup(CurrencyReward* reward);
    void Settings();
    // One pause request and the pause popup, while a level is playing and not paused (the
    // pause popup's Resume raises the matching second request). Escape does the same.
    void OpenPause();
    // The pause popup alone, for a control that raises its own pause request (the HUD's button).
    void OpenPausePopup();
    // Closes at once the popups that belong to a run (pause, tutorial prompt), wherever they are
    // in the stack: a restarted level starts without them.
    void CloseLevelPopups();

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;
    void AtFirstFrame() override;
    void EachFrame() override;

  private:
    bool CanPause(bool pausedAlready) const;
    void OpenTutorial();
    EventDisposal disp;
    static inline engine::Ref<GameScreen> _instance;
};

}  // namespace game
