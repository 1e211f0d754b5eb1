/*
 * Opens popups on a screen and tracks them in two stacks, one for popups and one for their
 * backgrounds, with the newest at the back. Open only schedules the work; one frame later Create
 * instantiates the background and the popup, runs the callbacks and records both.
 * CloseCurrentPopup and CloseCurrentFast just ask the top popup to close, while ClosePopup and
 * FastClose take the entries off the stacks.
 */
#include "game/ui/BaseScreen.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace game {

void BaseScreen::Open(Popup* tpl, Opened onOpened, std::function<void()> onClose, bool skipBlackButton,
                      bool needFast) {
    // Counts openings that were requested but not yet carried out. The routine lowers it again
    // after its wait, or this method does when the routine cannot start.
    ++_pending;
    if (!StartRoutine(OpenNextFrame(engine::Ref<Popup>(tpl), std::move(onOpened), std::move(onClose),
                                    skipBlackButton, needFast)))
        --_pending;
}

engine::Routine BaseScreen::OpenNextFrame(engine::Ref<Popup> tpl, Opened onOpened,
                                          std::function<void()> onClose, bool skipBlackButton,
                                          bool needFast) {
    co_await engine::NextFrame();
    --_pending;
    // The template is held by reference across the frame; if it was destroyed meanwhile, nothing
    // opens, and the count has already been lowered.
    if (Popup* t = tpl.Get()) Create(t, onOpened, onClose, skipBlackButton, needFast);
}

void BaseScreen::Create(Popup* tpl, const Opened& onOpened, const std::function<void()>& onClose,
                        bool skipBlackButton, bool needFast) {
    engine::Transform* parent =
        popupsParentToScale ? popupsParentToScale->GetTransform() : GetSceneObject()->GetTransform();
    PopupBackground* background = nullptr;
    // Without a background template the popup opens alone, and the two stacks then differ in
    // length, which FastClose takes into account.
    if (PopupBackground* bgTemplate = PopupsConfig::Instance()->PopupsBackground.Get()) {
        background = engine::Instantiate(bgTemplate, parent);
        background->Callbacks.OnOpen.Invoke();
        _currentBackground.Reset(background);
        _currentPanelsP.emplace_back(background);
    }
    Popup* popup = engine::Instantiate(tpl, parent);
    if (!popup) return;
    // At a speed of 100 the opening animation is over almost at once.
    if (auto* animator = popup->GetComponent<engine::Animator>())
        animator->SetSpeed(needFast ? 100.0f : 1.0f);
    popup->SetParentScreen(this);
    if (onClose) popup->Callbacks.Closed.AddListener(engine::Delegate<void()>::FromCallable(onClose, this));
    // Runs with the parent screen already set, but before the popup is on the stack and before
    // PopupOpened, so the caller can fill it in first.
    if (onOpened) onOpened(popup);
    if (!skipBlackButton && background && background->Button) {
        // The click handler can outlive the popup, so it holds a reference and does nothing once
        // the popup is gone.
        engine::Ref<Popup> target(popup);
        background->Button->OnClick().AddListener(engine::Delegate<void()>::FromCallable([target] {
            if (Popup* p = target.Get()) p->Close();
        }));
    }
    _currentPopupsP.emplace_back(popup);
    PopupOpened.Invoke(popup);
}

void BaseScreen::CloseCurrentPopup() {
    if (_currentPopupsP.empty()) return;
    if (Popup* top = _currentPopupsP.back().Get()) top->Close();
}

void BaseScreen::CloseCurrentFast() {
    if (_currentPopupsP.empty()) return;
    if (Popup* top = _currentPopupsP.back().Get()) top->FastClose();
}

void BaseScreen::ClosePopup() {
    if (_currentPopupsP.empty()) return;
    engine::Ref<Popup> top = _currentPopupsP.back();
    // Only the records are dropped here: the popup is not told to close, and its background is
    // notified through OnClose instead of being destroyed.
    _currentPopupsP.pop_back();
    if (!top) return;
    if (_currentPanelsP.empty()) return;
    engine::Ref<PopupBackground> bg = _currentPanelsP.back();
    _currentPanelsP.pop_back();
    if (PopupBackground* b = bg.Get()) b->Callbacks.OnClose.Invoke();
}

void BaseScreen::FastClose(const Popup* popup) {
    if (_currentPopupsP.empty()) return;
    // The given popup's entry (the top one by default) and the background made with it.
    size_t at = _currentPopupsP.size() - 1;
    if (popup) {
        auto it = std::find_if(_currentPopupsP.begin(), _currentPopupsP.end(),
                               [popup](const engine::Ref<Popup>& r) { return r.Get() == popup; });
        if (it == _currentPopupsP.end()) return;
        at = static_cast<size_t>(it - _currentPopupsP.begin());
    }
    // Has to be compared before the erase below changes one of the sizes. With three of each,
    // closing popup 1 removes background 1; with three popups and two backgrounds the indexes no
    // longer match, so the last background is taken.
    const bool paired = _currentPanelsP.size() == _currentPopupsP.size();
    engine::Ref<Popup> entry = _currentPopupsP[at];
    _currentPopupsP.erase(_currentPopupsP.begin() + static_cast<std::ptrdiff_t>(at));
    if (!entry || _currentPanelsP.empty()) return;
    const size_t bgAt = paired ? at : _currentPanelsP.size() - 1;
    engine::Ref<PopupBackground> bg = _currentPanelsP[bgAt];
    _currentPanelsP.erase(_currentPanelsP.begin() + static_cast<std::ptrdiff_t>(bgAt));
    // Destroyed at once without OnClose, unlike in ClosePopup.
    if (PopupBackground* b = bg.Get()) engine::Object::Destroy(b->GetSceneObject());
}

}  // namespace game
