/*
 * Runs a popup from its first frame to its removal and fades the dark background behind it. Close
 * goes through CloseMute, which tells the parent screen and lets the root finish hiding before the
 * object goes; FastClose hides the root instantly instead. Both use RaiseClosedAndDestroy for the
 * last step. A parent screen that was never set is looked up through PopupFlow at closing time and
 * may still be null.
 */
#include "game/ui/Popup.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "game/audio/SoundPlayer.h"
#include "game/ui/BaseScreen.h"
#include "game/ui/PopupFlow.h"

namespace game {

BaseScreen* Popup::ParentScreen() const {
    return _parentScreen.Get();
}

void Popup::SetParentScreen(BaseScreen* s) {
    _parentScreen.Reset(s);
}

void Popup::WhenCreated() {
    OnAwake();
}

void Popup::AtFirstFrame() {
    if (RootProvider* root = _root.Get()) {
        if (!root->IsActive()) {
            engine::Ref<Popup> self(this);
            // OnStart below does not wait for this: Opened is raised when the root calls back.
            root->Enable([self] {
                if (Popup* p = self.Get()) p->Callbacks.Opened.Invoke();
            });
        }
        OnStart();
        return;
    }
    Callbacks.Opened.Invoke();
    OnStart();
    SS_LOG_ERROR("KWENTI ROOT IS NULL");
}

void Popup::Close() {
    if (_isClosed) return;
    // Set before CloseMute, so a Close made from within the screen's or a listener's reaction
    // returns at once.
    _isClosed = true;
    CloseMute();
    SoundPlayer::PlaySoundFx("Click");
}

void Popup::RaiseClosedAndDestroy() {
    // Listeners run first, while the popup's object has not yet been given up for destruction.
    Callbacks.Closed.Invoke();
    if (engine::SceneObject* go = GetSceneObject()) engine::Object::Destroy(go);
}

void Popup::CloseMute() {
    if (!_parentScreen) _parentScreen.Reset(PopupFlow::PopupScreen());
    if (BaseScreen* screen = _parentScreen.Get()) screen->ClosePopup();
    RootProvider* root = _root.Get();
    if (!root) {
        RaiseClosedAndDestroy();
        return;
    }
    if (root->IsActive()) {
        engine::Ref<Popup> self(this);
        root->Disable([self] {
            if (Popup* p = self.Get()) p->RaiseClosedAndDestroy();
        });
    }
}

void Popup::FastClose() {
    // Once closed, a later Close must not pop another popup's entry off the stack.
    if (_isClosed && IsDestroyRequested()) return;
    _isClosed = true;
    if (!_parentScreen) _parentScreen.Reset(PopupFlow::PopupScreen());
    if (BaseScreen* screen = _parentScreen.Get()) screen->FastClose(this);
    if (RootProvider* root = _root.Get()) root->DisableInstantly();
    RaiseClosedAndDestroy();
}

engine::CanvasGroup* PopupBackground::CanvasGroup() {
    if (!_canvasGroup) _canvasGroup.Reset(GetComponent<engine::CanvasGroup>());
    return _canvasGroup.Get();
}

void PopupBackgroundFade::FadeIn() {
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) return;
    // Starts from transparent: with the default fields alpha goes from 0 to 0.7 in 0.2 seconds.
    group->SetAlpha(0);
    group->SetBlocksRaycasts(true);
    engine::Tween::Fade(group, _alpha, _duration).SetUpdate(engine::TweenUpdate::Realtime);
}

void PopupBackgroundFade::FadeOutAndDestroy() {
    engine::SceneObject* go = GetSceneObject();
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group || _duration <= 0) {
        engine::Object::Destroy(go);
        return;
    }
    group->SetBlocksRaycasts(false);
    engine::Ref<engine::SceneObject> target(go);
    // Stops a fade in that is still running, or two tweens would write the same alpha.
    engine::Tween::Kill(group);
    engine::Tween::Fade(group, 0, _duration).SetUpdate(engine::TweenUpdate::Realtime).OnComplete([target] {
        if (engine::SceneObject* g = target.Get()) engine::Object::Destroy(g);
    });
}

Popup* PopupsConfig::GetPopup(const std::string& name) const {
    for (const auto& p : popups) {
        Popup* popup = p.Get();
        if (popup && popup->GetSceneObject() && popup->GetSceneObject()->Name() == name) return popup;
    }
    throw PopupError("Popup With Name " + name + " not exist in config");
}

}  // namespace game
