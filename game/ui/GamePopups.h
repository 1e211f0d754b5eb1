// The dialogs of the game loop: start, win, lose, pause, settings, tutorial and consent, and two
// placeholder popups. Their buttons are bound in the popup templates to the public operations.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/events/EventDisposal.h"
#include "game/meta/Currency.h"
#include "game/ui/Popup.h"

namespace game {

class StartGamePopup : public Popup {
  public:
    SS_CLASS(StartGamePopup, Popup)
    SS_FIELDS(_levelText, OpenQuestButton, OpenStickyFactorButton, OpenSkinButton, _stickyFactorBadge,
              _coinsText, _questsBadge, _coinsTarget)
    SS_METHODS(OpenSettings, OpenStickyFactorPopup, OpenQuestsPopup, OpenSkinPopup)

    static StartGamePopup* Instance() { return _instance.Get(); }
    void OpenSettings();
    // The meta-game popups, opened above this one (its own background, a tap on it keeps it open).
    void OpenStickyFactorPopup();
    void OpenQuestsPopup();
    void OpenSkinPopup();

    engine::Ref<engine::Text> _levelText;  // "Level N" (optional)
    engine::Ref<engine::SceneObject> OpenQuestButton;
    engine::Ref<engine::SceneObject> OpenStickyFactorButton;
    engine::Ref<engine::SceneObject> OpenSkinButton;
    engine::Ref<engine::SceneObject> _stickyFactorBadge;  // shown while a daily reward waits
    engine::Ref<engine::Text> _coinsText;                 // the coin count (optional)
    engine::Ref<engine::SceneObject> _questsBadge;        // shown while a quest can be collected
    engine::Ref<engine::UiRect> _coinsTarget;             // where collected coins fly to (optional)

  protected:
    void OnAwake() override;
    void OnStart() override;
    void EachFrame() override;
    void WhenDestroyed() override;

  private:
    void UpdateQuestsBadge();
    template <class T>
    void OpenMetaPopup(const char* what);
    static inline engine::Ref<StartGamePopup> _instance;
    int _shownCoins = -1;
    engine::Ref<Currency> _coins;
};

class WinPopup : public Popup {
  public:
    SS_CLASS(WinPopup, Popup)
    SS_FIELDS(_needExitTime, _exitTime, _cointsCount)
    SS_METHODS(NextLevel, RestartLevel)

    bool _needExitTime = false;
    float _exitTime = 2;
    engine::Ref<engine::Text> _cointsCount;

    // Shows the reward (already paid by the game loop) and starts the automatic exit if asked.
    void Initialize(CurrencyReward* reward);
    void NextLevel();
    void RestartLevel();
    const CurrencyReward& Reward() const { return _reward; }
    // "{kills} x {per kill} = {total}"
    static std::string CoinLine(int kills, int perKill, int total);

  protected:
    void OnAwake() override {}
    void OnStart() override {}

  private:
    engine::Routine AutoExit(float seconds);
    CurrencyReward _reward;
    engine::RoutineHandle _exit;
};

class LosePopup : public Popup {
  public:
    SS_CLASS(LosePopup, Popup)
    SS_FIELDS(_needExitTime, _exitTime)
    SS_METHODS(RestartLevel)

    bool _needExitTime = false;
    float _exitTime = 2;
    void RestartLevel();

  protected:
    void OnAwake() override {}
    void OnStart() override;

  private:
    engine::Routine AutoExit(float seconds);
    engine::RoutineHandle _exit;
};

class PausePopup : public Popup {
  public:
    SS_CLASS(PausePopup, Popup)
    SS_FIELDS(_coinsCountText)
    SS_METHODS(Resume, Home)

    engine::Ref<engine::Text> _coinsCountText;
    void Resume();
    // Restarts the level. The game is unpaused first: a restart that kept the paused flag would
    // start the next level with dead input.
    void Home();

  protected:
    void OnAwake() override {}
    void OnStart() override;
};

class SettingsPopup : public Popup {
  public:
    SS_CLASS(SettingsPopup, Popup)
    SS_FIELDS(_soundToggle, _musicToggle, _scoreText, _buildVersionText, _bundleVersionText, _shakeToggle)
    SS_METHODS(SetSound, SetMusic, UpdateSound, UpdateMusic, SetShake, UpdateShake)

    static constexpr const char* BuildVersionPrefix = "Build version: ";
    static constexpr const char* BundleVersionPrefix = "Bundle version: ";
    static constexpr const char* SoundStateKey = "SoundState";
    static constexpr const char* MusicStateKey = "MusicState";

    engine::Ref<engine::Toggle> _soundToggle;
    engine::Ref<engine::Toggle> _musicToggle;
    engine::Ref<engine::Text> _scoreText;
    engine::Ref<engine::Text> _buildVersionText;
    engine::Ref<engine::Text> _bundleVersionText;
    engine::Ref<engine::Toggle> _shakeToggle;

    // Saves the switch and also switches the sound player, so turning a switch off is heard.
    void SetSound(bool on);
    void SetMusic(bool on);
    void UpdateSound();
    void UpdateMusic();
    // The camera shake switch (saved at once, read by the shake when it starts).
    void SetShake(bool on);
    void UpdateShake();

  protected:
    void OnAwake() override;
    void OnStart() override;
};

class TutorialPopup : public Popup {
  public:
    SS_CLASS(TutorialPopup, Popup)
    SS_FIELDS(_controlPrompts, _animationDuration)
    SS_METHODS(OnOpened)

    struct ControlPrompt : public engine::Reflectable {
        SS_CLASS(ControlPrompt, engine::Reflectable)
        SS_FIELDS(type, panel)
        int type = 0;  // the control scheme (ControlType of the input configuration)
        engine::Ref<engine::CanvasGroup> panel;
    };

    std::vector<ControlPrompt> _controlPrompts;
    float _animationDuration = 0.2f;
    bool IsStarted = false;
    engine::Event<> Started;
    engine::Event<> Ended;

    void OnOpened();
    void EndTutorial();

  protected:
    void OnAwake() override;
    void OnStart() override;
    void EachFrame() override;

  private:
    bool _pausedByPrompt = false;
    EventDisposal _disposal;
};

// Where the consent popup's terms link leads, set by the designer (Configs/TermsConfig). Empty
// shows no link; anything but an http or https address fails the load, naming the file and field.
class TermsConfig : public ObjectConfig<TermsConfig> {
  public:
    SS_CLASS(TermsConfig, ObjectConfig<TermsConfig>)
    SS_FIELDS(Url)
    std::string Url;
    void OnLoaded() override;
};

class LicensePopup : public Popup {
  public:
    SS_CLASS(LicensePopup, Popup)
    SS_FIELDS(URL, _linkButton, _addressText)
    SS_METHODS(OpenURL, Accept, Exit)

    // The popup's own address wins; left empty, TermsConfig's is taken when the popup is made.
    std::string URL;
    engine::Ref<engine::SceneObject> _linkButton;
    // The address shown under the link (without its scheme), so a player sees where it goes.
    engine::Ref<engine::Text> _addressText;
    void OpenURL();
    void Accept();
    void Exit();
    // Shows the link and its address when URL is a web address, hides both otherwise.
    void ShowAddress();

  protected:
    void OnAwake() override;
    void OnStart() override {}
};

class ChestPopup : public Popup {
  public:
    SS_CLASS(ChestPopup, Popup)
    SS_FIELDS(_keyCountText, _coinsCountText, _addKeysCountText, _nextButton, _adsButton, startKeysCount)
    SS_METHODS(ADSAddKey, HandleChest, UpdateCOunter)

    engine::Ref<engine::Text> _keyCountText, _coinsCountText, _addKeysCountText;
    engine::Ref<engine::SceneObject> _nextButton, _adsButton;
    double startKeysCount = 0;
    void ADSAddKey();
    void HandleChest() {}
    void UpdateCOunter() {}

  protected:
    void OnAwake() override {}
    void OnStart() override {}
};

class BonusLevelPopup : public Popup {
  public:
    SS_CLASS(BonusLevelPopup, Popup)
    SS_FIELDS()
    SS_METHODS(NoThanks, SetSpecialLevel)

    void Initialize(std::function<void()> endClickAction) { _endClickAction = std::move(endClickAction); }
    void NoThanks();
    void SetSpecialLevel();

  protected:
    void OnAwake() override {}
    void OnStart() override {}

  private:
    std::function<void()> _endClickAction;
};

void RegisterPopupTypes();

}  // namespace game
