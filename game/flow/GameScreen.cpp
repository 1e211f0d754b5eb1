/*
 * Answers the game loop's popup requests and decides when the player may pause. Requests arrive as
 * events registered on creation, and the start popup's closing callback is what begins play.
 * Pausing has three entries, the Escape key, OpenPause and the HUD's buttons, and all pass through
 * one check against the run's state and the open popups. That check keeps a second popup from
 * being stacked on another.
 */
#include "game/flow/GameScreen.h"

#include "engine/input/Input.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/ui/GamePopups.h"
#include "game/ui/QuestsPopup.h"
#include "game/ui/SkinsPopup.h"
#include "game/ui/StickyFactorPopup.h"

namespace game {

void GameScreen::WhenCreated() {
    _instance.Reset(this);
    disp.Add(EventManager::Add(PopupsEnum::OpenStartGame, this, &GameScreen::OpenStartGame));
    disp.Add(EventManager::Add(PopupsEnum::OpenLosePopup, this, &GameScreen::OpenLosePopup));
    disp.Add(EventManager::Add(PopupsEnum::OpenWinPopup, this, &GameScreen::OpenWinPopup));
    disp.Add(EventManager::Add(GameStatesEM::StartGame, this, &GameScreen::OpenTutorial));
}

void GameScreen::OpenTutorial() {
    // Tutorial levels show the control prompt once play begins.
    if (LevelManager::IsTutorialLevelIndex(LevelManager::LevelIndex()))
        OpenPopup<TutorialPopup>("TutorialPopup", nullptr, nullptr, true, false);
}

void GameScreen::WhenDestroyed() {
    disp.Dispose();
}

void GameScreen::OpenStartGame() {
    GameScreen* s = Instance();
    if (!s) return;
    // Closing the start popup, by its button or by a tap on the dark background, starts play.
    s->OpenPopup<StartGamePopup>(
        "StartGamePopup", nullptr, [] { GameStateHandler::StartPlay(); }, false, false);
}

void GameScreen::OpenLosePopup() {
    if (GameScreen* s = Instance()) s->OpenPopup<LosePopup>("LosePopup", nullptr, nullptr, true, false);
}

void GameScreen::OpenWinPopup(CurrencyReward* reward) {
    GameScreen* s = Instance();
    if (!s) return;
    // Copied into the callback, so filling the popup does not depend on the caller's pointer still
    // being valid. A null reward becomes an empty one.
    CurrencyReward copy = reward ? *reward : CurrencyReward();
    s->OpenPopup<WinPopup>(
        "WinPopup",
        [copy](WinPopup* p) mutable {
            if (p) p->Initialize(&copy);
        },
        nullptr, true, false);
}

void GameScreen::Settings() {
    SoundPlayer::PlaySoundFx("Click");
    if (GameScreen* s = Instance())
        s->OpenPopup<SettingsPopup>("SettingsPopup", nullptr, nullptr, false, false);
}

// With pausedAlready false, a paused game refuses; with true, it is accepted, since the caller's
// own request may have paused it. The other conditions hold in both cases.
bool GameScreen::CanPause(bool pausedAlready) const {
    GameStateHandler* h = GameStateHandler::Instance();
    // An opening still in progress counts as a popup, so two quick requests cannot open two.
    if (!h || !h->IsStarted() || PendingOpenings() > 0) return false;
    if (h->IsPaused() && !pausedAlready) return false;
    // Entries whose popup is gone are skipped and do not block pausing. Any live popup does, the
    // tutorial prompt included.
    for (const auto& p : CurrentPopupsP())
        if (p.Get()) return false;
    return true;
}

// The check comes before the event: once the game is paused, CanPause(false) would refuse.
void GameScreen::OpenPause() {
    if (!CanPause(false)) return;
    EventManager::Invoke(MainEnumEvent::Pause);
    OpenPopup<PausePopup>("PausePopup", nullptr, nullptr, true, false);
}

void GameScreen::OpenPausePopup() {
    // The button's own pause request may already have run (listeners run in their own order).
    if (CanPause(true)) OpenPopup<PausePopup>("PausePopup", nullptr, nullptr, true, false);
}

void GameScreen::CloseLevelPopups() {
    // Collected first and closed afterwards, because closing a popup can change the list being
    // walked. Emptied entries fail both casts and are left out.
    std::vector<Popup*> stale;
    for (const auto& p : CurrentPopupsP())
        if (Popup* popup = p.Get(); dynamic_cast<PausePopup*>(popup) || dynamic_cast<TutorialPopup*>(popup))
            stale.push_back(popup);
    for (Popup* p : stale) p->FastClose();
}

void GameScreen::AtFirstFrame() {
    // The HUD's pause buttons raise their pause request; the screen adds the popup to them.
    std::vector<PauseRequestButton*> buttons;
    // Runs once, so a pause button created after the first frame does not get the popup from here.
    engine::FindAll(buttons, true);
    // The listener holds a reference it tests on each click, not a bare pointer, so a click after
    // the screen is gone does nothing.
    engine::Ref<GameScreen> self(this);
    for (PauseRequestButton* p : buttons)
        if (auto* b = p->GetComponent<engine::Button>())
            b->OnClick().AddListener(engine::Delegate<void()>::FromCallable(
                [self] {
                    if (GameScreen* s = self.Get()) s->OpenPausePopup();
                },
                this));
}

void GameScreen::EachFrame() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // Escape toggles: it resumes from the pause popup when that is the popup on top.
    const auto& open = CurrentPopupsP();
    // Only the top popup decides what Escape does, and each handled case returns, so one press
    // closes one popup and never pauses as well.
    if (!open.empty()) {
        if (auto* pause = dynamic_cast<PausePopup*>(open.back().Get())) {
            pause->Resume();
            return;
        }
        // The meta-game popups close like their close buttons.
        if (Popup* top = open.back().Get();
            dynamic_cast<StickyFactorPopup*>(top) || dynamic_cast<QuestsPopup*>(top)) {
            top->Close();
            return;
        }
        if (auto* skins = dynamic_cast<SkinsPopup*>(open.back().Get())) {
            skins->Close();
            return;
        }
    }
    // Reached with no popup open, or with one Escape does not close, such as settings; in that
    // case CanPause refuses and the key has no effect.
    OpenPause();
}

}  // namespace game
