/*
 * Carries out what the game's dialogs do when they appear, when a button is tapped and when a
 * timer runs out. The dialogs don't change the level or the pause themselves: they raise events
 * through EventManager or call the functions held by PopupFlow, and then close. Switches and the
 * consent answer are written to the save at once. The Pause event both pauses and resumes, so a
 * dialog must know the present state before raising it. Operations that can be reached twice, by a
 * tap and a timer for instance, first check whether the popup is already closed or ended.
 */
#include "game/ui/GamePopups.h"

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/camera/VirtualCameraHelpers.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/BaseScreen.h"
#include "game/ui/PopupFlow.h"
#include "game/ui/QuestsPopup.h"
#include "game/ui/ShopViews.h"
#include "game/ui/SkinsPopup.h"
#include "game/ui/StickyFactorPopup.h"
#include "game/ui/UiPingPong.h"
#include "game/ui/Windows.h"

namespace game {

// Start ---------------------------------------------------------------------------------------
void StartGamePopup::OnStart() {
    // The first frame in which the level can be started (start-up measurements look for it).
    SS_LOG_INFO("start popup of level {} shown after {:.3f} s",
                static_cast<long long>(PopupFlow::CurrentLevel()) + 1, engine::Time::RealtimeSinceStartup());
    // Each meta-game feature that is switched off hides its button. With the daily reward on, its
    // popup opens by itself here, provided it has a config and a reward can be earned.
    const MetaGameConfig& meta = MetaGameConfig::Current();
    if (meta.EnableStickyFactor()) {
        StickyFactorPopup::RequestToResetBlocker();
        if (StickyFactorPopup::Config() && StickyFactorPopup::CanEarn()) OpenStickyFactorPopup();
    } else if (engine::SceneObject* b = OpenStickyFactorButton.Get()) {
        b->SetActive(false);
    }
    if (!meta.EnableQuests()) {
        if (engine::SceneObject* b = OpenQuestButton.Get()) b->SetActive(false);
    } else {
        // The badge follows the held quests; the updater announces every tick.
        QuestManager::AnyQuestDataChanged.Add(this, &StartGamePopup::UpdateQuestsBadge);
    }
    // Called with quests off as well, so that a badge left visible in the template is hidden.
    UpdateQuestsBadge();
    if (!meta.EnableSkinsShop())
        if (engine::SceneObject* b = OpenSkinButton.Get()) b->SetActive(false);
    // Run once by hand, so the reward badge and the coin count are right from the start and don't
    // wait for the first frame update.
    EachFrame();
}

void StartGamePopup::EachFrame() {
    if (engine::SceneObject* badge = _stickyFactorBadge.Get()) {
        const bool show = MetaGameConfig::Current().EnableStickyFactor() && StickyFactorPopup::Config() &&
                          StickyFactorPopup::CanEarn();
        // The state is compared first, so SetActive is called on a change and not every frame.
        if (badge->ActiveSelf() != show) badge->SetActive(show);
    }
    if (engine::Text* t = _coinsText.Get()) {
        // Loaded on first use and tried again each frame while it is missing; until then the count
        // reads 0.
        if (!_coins) _coins.Reset(engine::Resources::Load<Currency>("Currencies/Coins"));
        const int n = _coins ? _coins->Count() : 0;
        // _shownCoins starts at -1, so the first count is written even when it is 0; after that
        // the text is formatted again only when the number changes.
        if (n != _shownCoins) t->SetText(fmt::format("{}", n));
        _shownCoins = n;
    }
}

// Opens a meta-game popup above this one. The catch covers the template lookup, which happens
// inside the call, so a game built without that popup logs a warning and the start dialog stays
// usable. Creation comes a frame later, outside this try block.
template <class T>
void StartGamePopup::OpenMetaPopup(const char* what) {
    BaseScreen* screen = PopupFlow::PopupScreen();
    if (!screen) return;
    try {
        screen->OpenPopup<T>(nullptr, nullptr, true, false);
    } catch (const PopupError& e) {
        SS_LOG_WARN("the {} popup is not in the game: {}", what, e.what());
    }
}

void StartGamePopup::OpenStickyFactorPopup() {
    OpenMetaPopup<StickyFactorPopup>("daily reward");
}

void StartGamePopup::OpenQuestsPopup() {
    OpenMetaPopup<QuestsPopup>("quests");
}

// Reached from OnStart and from every quest change, so it must cope with a template that has no
// badge and with quests being off.
void StartGamePopup::UpdateQuestsBadge() {
    engine::SceneObject* badge = _questsBadge.Get();
    if (!badge) return;
    const bool show = MetaGameConfig::Current().EnableQuests() && QuestsPopup::AnyCollectable();
    if (badge->ActiveSelf() != show) badge->SetActive(show);
}

// The quest event is static and outlives this popup, so the handler has to be taken off here. This
// runs whether or not OnStart added it.
void StartGamePopup::WhenDestroyed() {
    QuestManager::AnyQuestDataChanged.Remove(this, &StartGamePopup::UpdateQuestsBadge);
    Popup::WhenDestroyed();
}

void StartGamePopup::OpenSkinPopup() {
    OpenMetaPopup<SkinsPopup>("skins");
}

void StartGamePopup::OnAwake() {
    _instance.Reset(this);
    if (engine::Text* t = _levelText.Get())
        t->SetText(fmt::format("Level {}", static_cast<long long>(PopupFlow::ShownLevelNumber())));
}

// PopupFlow::OpenSettings is a replaceable function; while none is set, a tap gives only the click
// sound.
void StartGamePopup::OpenSettings() {
    SoundPlayer::PlaySoundFx("Click");
    if (PopupFlow::OpenSettings) PopupFlow::OpenSettings();
}

// Win -----------------------------------------------------------------------------------------
std::string WinPopup::CoinLine(int kills, int perKill, int total) {
    // The total is printed as given and not multiplied out, so it matches the reward even when
    // that is not the plain product: 3, 5 and 20 give "3 x 5 = 20".
    return fmt::format("{} x {} = {}", kills, perKill, total);
}

// The reward is copied, so the caller's object need not outlive the call; null keeps the one
// already held. The automatic exit starts here and not in OnStart, so a popup that is never
// initialized waits for a tap.
void WinPopup::Initialize(CurrencyReward* reward) {
    if (reward) _reward = *reward;
    if (engine::Text* t = _cointsCount.Get()) {
        CurrencyConfig* c = CurrencyConfig::Instance();
        t->SetText(CoinLine(PopupFlow::Kills(), c ? c->CurrencyForKillEnemy : 0, _reward.Count));
    }
    if (_needExitTime) _exit = StartRoutine(AutoExit(_exitTime));
}

// Leaves through the same method as the button, so the closed check there covers both ways out.
engine::Routine WinPopup::AutoExit(float seconds) {
    co_await engine::WaitRealSeconds(seconds);
    NextLevel();
}

void WinPopup::NextLevel() {
    if (_isClosed) return;
    if (_exit) StopRoutine(_exit);
    // The number goes up before the NextLevel event is raised, so its listeners already find the
    // new level: 4 shown becomes 5.
    if (PopupFlow::SetLevelNumber) PopupFlow::SetLevelNumber(PopupFlow::ShownLevelNumber() + 1);
    Close();
    EventManager::Invoke(MainEnumEvent::NextLevel);
}

// Leaves the level number alone, so the same level is played again. Here the event is raised
// before the popup closes, the reverse of NextLevel.
void WinPopup::RestartLevel() {
    if (_isClosed) return;
    if (_exit) StopRoutine(_exit);
    EventManager::Invoke(MainEnumEvent::Restart);
    Close();
}

// Lose ----------------------------------------------------------------------------------------
void LosePopup::OnStart() {
    if (_needExitTime) _exit = StartRoutine(AutoExit(_exitTime));
}

// A loss has one way out, so running out of time does the same as tapping restart.
engine::Routine LosePopup::AutoExit(float seconds) {
    co_await engine::WaitRealSeconds(seconds);
    RestartLevel();
}

void LosePopup::RestartLevel() {
    if (_isClosed) return;
    if (_exit) StopRoutine(_exit);
    EventManager::Invoke(MainEnumEvent::Restart);
    Close();
}

// Pause ---------------------------------------------------------------------------------------
void PausePopup::OnStart() {
    SoundPlayer::PlaySoundFx("Click");
}

// Raises the same event that paused the game; the second one resumes it.
void PausePopup::Resume() {
    if (_isClosed) return;
    SoundPlayer::PlaySoundFx("Click");
    EventManager::Invoke(MainEnumEvent::Pause);
    Close();
}

void PausePopup::Home() {
    if (_isClosed) return;
    SoundPlayer::PlaySoundFx("Click");
    // Raised only if the game really is paused, since otherwise this event would pause it just
    // before the restart.
    if (GameStateHandler* h = GameStateHandler::Instance(); h && h->IsPaused())
        EventManager::Invoke(MainEnumEvent::Pause);
    EventManager::Invoke(MainEnumEvent::Restart);
    Close();
}

// Settings ------------------------------------------------------------------------------------
void SettingsPopup::OnAwake() {
    if (engine::Text* t = _buildVersionText.Get())
        t->SetText(std::string(BuildVersionPrefix) + engine::Application::Version());
    if (engine::Text* t = _bundleVersionText.Get()) t->GetSceneObject()->SetActive(false);
}

void SettingsPopup::OnStart() {
    UpdateSound();
    UpdateMusic();
    UpdateShake();
}

// The toggle is set without notifying, because its change handler would otherwise treat opening
// the dialog as a tap, with a click and a save. With nothing saved the default of 1 means on.
void SettingsPopup::UpdateSound() {
    if (engine::Toggle* t = _soundToggle.Get())
        t->SetIsOnWithoutNotify(SaveSystem::Load<int32_t>(SoundStateKey, 1) == 1);
}

void SettingsPopup::UpdateMusic() {
    if (engine::Toggle* t = _musicToggle.Get())
        t->SetIsOnWithoutNotify(SaveSystem::Load<int32_t>(MusicStateKey, 1) == 1);
}

// The shake state is asked from its owner, so its save key and default are not repeated here.
void SettingsPopup::UpdateShake() {
    if (engine::Toggle* t = _shakeToggle.Get())
        t->SetIsOnWithoutNotify(PlayerDeathCameraShake::IsShakeEnabled());
}

void SettingsPopup::SetShake(bool on) {
    SoundPlayer::PlaySoundFx("Click");
    PlayerDeathCameraShake::SetShakeEnabled(on);
    // Switching off also asks a shake already running to stop; the saved switch is read only when
    // a shake starts.
    if (!on) EventManager::Invoke(CameraEM::StopShake);
}

// The click is requested under the old setting, before the switch changes. The value is then saved
// and handed to the player before InvokeEvents announces it.
void SettingsPopup::SetSound(bool on) {
    SoundPlayer::PlaySoundFx("Click");
    SaveSystem::Save<int32_t>(SoundStateKey, on ? 1 : 0);
    SoundPlayer::SetSoundEnabled(on);
    SoundPlayer::InvokeEvents();
}

void SettingsPopup::SetMusic(bool on) {
    SoundPlayer::PlaySoundFx("Click");
    SaveSystem::Save<int32_t>(MusicStateKey, on ? 1 : 0);
    SoundPlayer::SetMusicEnabled(on);
    SoundPlayer::InvokeEvents();
}

// Tutorial ------------------------------------------------------------------------------------
void TutorialPopup::OnAwake() {
    // All prompts start hidden, so that OnOpened has to show only the one for the current control
    // scheme.
    for (ControlPrompt& p : _controlPrompts)
        if (engine::CanvasGroup* g = p.panel.Get()) g->GetSceneObject()->SetActive(false);
}

void TutorialPopup::OnStart() {
    // OnOpened can also be called from the template; its IsStarted check makes a repeated call do
    // nothing.
    OnOpened();
    // Closing the popup in some other way must end the tutorial too, or the pause it asked for
    // would remain.
    Callbacks.Closed.AddListener(engine::Delegate<void()>(this, &TutorialPopup::EndTutorial));
    // A level that ends under the prompt takes the prompt (and its pause) with it.
    _disposal.Add(EventManager::Add(GameStatesEM::EndGame, this, &TutorialPopup::EndTutorial));
}

void TutorialPopup::OnOpened() {
    if (IsStarted) return;
    // Without a readable input config the prompt of type 0 is used, and the tutorial still runs.
    int type = 0;
    try {
        if (InputConfig* c = InputConfig::Instance()) type = static_cast<int>(c->Type);
    } catch (const ConfigError& e) {
        SS_LOG_ERROR("{}", e.what());
    }
    for (ControlPrompt& p : _controlPrompts) {
        if (p.type != type) continue;
        if (engine::CanvasGroup* g = p.panel.Get()) {
            // Made transparent before it is activated, so the panel doesn't flash at full opacity
            // ahead of the fade.
            g->SetAlpha(0);
            g->GetSceneObject()->SetActive(true);
            // The fade can finish after the popup is gone, so the callback holds a reference it
            // can test, not a bare this.
            engine::Ref<TutorialPopup> self(this);
            engine::Tween::Fade(g, 1, _animationDuration)
                .SetUpdate(engine::TweenUpdate::Realtime)
                .OnComplete([self] {
                    TutorialPopup* p = self.Get();
                    // A tap during the fade has already ended the tutorial; pausing now would
                    // leave nobody to resume the game.
                    if (!p || !p->IsStarted) return;
                    p->_pausedByPrompt = true;
                    EventManager::Invoke(MainEnumEvent::Pause);
                });
        }
        break;
    }
    // Set even if no prompt matched, so a tap can still end the tutorial and close the popup.
    IsStarted = true;
    Started.Invoke();
}

void TutorialPopup::EachFrame() {
    if (IsStarted && engine::Input::GetMouseButtonDown(0)) EndTutorial();
}

void TutorialPopup::EndTutorial() {
    if (!IsStarted) return;
    // Cleared before anything else, because Close and the events below can lead back into this
    // method through the Closed listener; the check above then stops the second pass.
    IsStarted = false;
    // Only the pause this popup asked for is undone (a tap during the fade-in paused nothing).
    if (_pausedByPrompt) EventManager::Invoke(MainEnumEvent::Pause);
    _pausedByPrompt = false;
    Close();
    Ended.Invoke();
}

// Consent -------------------------------------------------------------------------------------
void TermsConfig::OnLoaded() {
    if (Url.empty() || engine::Application::IsWebAddress(Url)) return;
    // An asset without a known path still gets a file name in the error, so the designer knows
    // where to look.
    std::string file = engine::Resources::PathOf(this);
    if (file.empty()) file = "Configs/TermsConfig";
    throw engine::AssetError(
        file + ".json", "/Url",
        "the terms link must be an http or https address (or empty for none), got '" + Url + "'");
}

void LicensePopup::OnAwake() {
    // A broken config is logged and not passed on: the player can still accept the terms, only
    // without a link.
    if (URL.empty()) {
        try {
            if (TermsConfig* c = TermsConfig::Instance()) URL = c->Url;
        } catch (const ConfigError& e) {
            SS_LOG_ERROR("{}; the consent popup shows no terms link", e.what());
        }
    }
    ShowAddress();
}

void LicensePopup::ShowAddress() {
    const bool link = engine::Application::IsWebAddress(URL);
    if (engine::SceneObject* b = _linkButton.Get()) b->SetActive(link);
    if (engine::Text* t = _addressText.Get()) {
        t->GetSceneObject()->SetActive(link);
        const size_t scheme = URL.find("://");
        // The 3 skips the length of "://". The text is emptied when there is no link, so no stale
        // address stays in the hidden label.
        t->SetText(link && scheme != std::string::npos ? URL.substr(scheme + 3) : std::string());
    }
}

void LicensePopup::OpenURL() {
    SoundPlayer::PlaySoundFx("Click");
    // Only http and https addresses reach the browser; anything else is refused and logged.
    engine::Application::OpenURL(URL);
}

void LicensePopup::Accept() {
    if (_isClosed) return;
    SoundPlayer::PlaySoundFx("Click");
    // Saved before closing, so whatever reacts to the close already finds the consent recorded.
    SaveSystem::Save<int32_t>(kLicenseAcceptKey, 1);
    Close();
}

// Saves nothing, so leaving this way doesn't count as consent.
void LicensePopup::Exit() {
    engine::Application::Quit();
}

// Placeholders --------------------------------------------------------------------------------
void ChestPopup::ADSAddKey() {
    SS_LOG_INFO("Invoke ADS");
}

void BonusLevelPopup::NoThanks() {
    // The action is optional and runs while the popup is still open.
    if (_endClickAction) _endClickAction();
    Close();
}

void BonusLevelPopup::SetSpecialLevel() {
    SS_LOG_INFO("This ADS Invoke");
    Close();
}

// Windows -------------------------------------------------------------------------------------
void WindowObject::Deactivate() {
    // closeAction runs before the body is hidden, so it still finds the window on screen.
    if (closeAction) closeAction();
    if (engine::SceneObject* b = body.Get()) b->SetActive(false);
}

void FailWindow::Initialize() {
    if (engine::Text* t = _stage.Get()) t->SetText("Level: " + std::to_string(PopupFlow::CurrentLevel()));
}

// Raises no event of its own; whatever should follow the tap has to come from closeAction, run by
// Deactivate.
void FailWindow::RestartLevel() {
    SoundPlayer::PlaySoundFx("Click");
    Deactivate();
}

void FailWindow::WatchADAndContinue() {
    SS_LOG_ERROR("Invoke ADS");
}

void WInWindow::RestartLevel() {
    SoundPlayer::PlaySoundFx("Click");
    Deactivate();
}

void WInWindow::NextLevel() {
    SoundPlayer::PlaySoundFx("Click");
    Deactivate();
}

void WInWindow::DoubleReward() {
    SS_LOG_INFO("Invoke ADS");
}

// Gathers the registration of the popup, window and config types in one call; the reward, quest,
// shop and skin views add theirs through their own functions.
void RegisterPopupTypes() {
    engine::RegisterType<PopupBackground>();
    engine::RegisterType<PopupBackgroundFade>();
    engine::RegisterType<PopupsConfig>();
    engine::RegisterType<StartGamePopup>();
    engine::RegisterType<WinPopup>();
    engine::RegisterType<LosePopup>();
    engine::RegisterType<PausePopup>();
    engine::RegisterType<SettingsPopup>();
    engine::RegisterType<TutorialPopup>();
    engine::RegisterType<TermsConfig>();
    engine::RegisterType<LicensePopup>();
    engine::RegisterType<ChestPopup>();
    engine::RegisterType<BonusLevelPopup>();
    RegisterStickyFactorTypes();
    RegisterQuestsPopupTypes();
    RegisterShopViewTypes();
    RegisterSkinsPopupTypes();
    engine::RegisterType<WindowObject>();
    engine::RegisterType<WindowController>();
    engine::RegisterType<FailWindow>();
    engine::RegisterType<WInWindow>();
    engine::RegisterType<UiPingPong>();
}

}  // namespace game
