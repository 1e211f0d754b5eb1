// Popups: every dialog of the game. A screen creates one from its template in PopupsConfig above
// a dark background, and it is destroyed when it closes.
//
// Index
//   PopupError        an unknown popup name or class (message names it)
//   Popup             _root (shows and hides the content), Callbacks (Opened / Closed), ParentScreen;
//                     Close (once, with one "Click"), CloseMute, FastClose; hooks OnAwake / OnStart
//   PopupBackground   the full-screen dark button behind a popup; OnOpen / OnClose reactions
//   PopupBackgroundFade  the background's own fade in, and fade out then removal (bound to them)
//   PopupsConfig      the templates and the background template
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Listed.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/config/ExtendedMonoBehavior.h"
#include "game/core/config/ObjectConfig.h"
#include "game/toolkit/roots/RootProvider.h"

namespace game {

class BaseScreen;

// Raised where a null reference would be met: an unknown popup name or class.
class PopupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Popup : public ExtendedMonoBehavior {
  public:
    SS_CLASS(Popup, ExtendedMonoBehavior)
    SS_FIELDS(_root, Callbacks)
    SS_METHODS(Close, CloseMute, FastClose)

    struct StateEvents : public engine::Reflectable {
        SS_CLASS(StateEvents, engine::Reflectable)
        SS_FIELDS(Opened, Closed)
        engine::CallbackList<> Opened;
        engine::CallbackList<> Closed;
    };

    StateEvents Callbacks;

    BaseScreen* ParentScreen() const;
    void SetParentScreen(BaseScreen* s);
    RootProvider* Root() const { return _root.Get(); }
    bool IsClosed() const { return _isClosed; }

    // Closes once and plays "Click"; later requests do nothing.
    void Close();
    // Closes without the click.
    void CloseMute();
    // Closes at once: no effect, no click, whatever was asked before.
    void FastClose();

  protected:
    virtual void OnAwake() = 0;
    virtual void OnStart() = 0;

    void WhenCreated() override;
    void AtFirstFrame() override;

    engine::Poly<RootProvider> _root;
    bool _isClosed = false;
    bool _isTempOpen = false;

  private:
    void RaiseClosedAndDestroy();
    engine::Ref<BaseScreen> _parentScreen;
    engine::Listed<Popup> _listed{this};  // found without walking the scene
};

class PopupBackground : public engine::Behaviour {
  public:
    SS_CLASS(PopupBackground, engine::Behaviour)
    SS_FIELDS(Button, Callbacks)

    struct CallbackEvents : public engine::Reflectable {
        SS_CLASS(CallbackEvents, engine::Reflectable)
        SS_FIELDS(OnOpen, OnClose)
        engine::CallbackList<> OnOpen;
        engine::CallbackList<> OnClose;
    };

    engine::Ref<engine::Button> Button;
    CallbackEvents Callbacks;

    engine::CanvasGroup* CanvasGroup();

  private:
    engine::Ref<engine::CanvasGroup> _canvasGroup;
};

// The background's effects: fades its transparency group in when opened; fades out, stops taking
// taps and removes the background when closed.
class PopupBackgroundFade : public engine::Behaviour {
  public:
    SS_CLASS(PopupBackgroundFade, engine::Behaviour)
    SS_FIELDS(_alpha, _duration)
    SS_METHODS(FadeIn, FadeOutAndDestroy)

    void FadeIn();
    void FadeOutAndDestroy();

  private:
    float _alpha = 0.7f;
    float _duration = 0.2f;
};

class PopupsConfig : public ObjectConfig<PopupsConfig> {
  public:
    SS_CLASS(PopupsConfig, ObjectConfig<PopupsConfig>)
    SS_FIELDS(popups, PopupsBackground)

    std::vector<engine::Ref<Popup>> popups;
    engine::Ref<PopupBackground> PopupsBackground;

    // The first template whose object is named `name`; throws PopupError when none is.
    Popup* GetPopup(const std::string& name) const;
    template <class T>
    T* GetPopup(const std::string& name) const {
        return dynamic_cast<T*>(GetPopup(name));
    }
    // The first template that is a T; throws PopupError when none is.
    template <class T>
    T* GetPopup() const {
        for (const auto& p : popups)
            if (auto* t = dynamic_cast<T*>(p.Get())) return t;
        throw PopupError("Popup With Type " + FullTypeName(engine::ClassOf<T>()) + " not exist in config");
    }
};

}  // namespace game
