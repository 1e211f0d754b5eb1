// The older window switcher and its two windows: a window is a body shown and hidden by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/config/ExtendedMonoBehavior.h"

namespace game {

// A window shows its body when activated and holds the callback given for its closing. It is found
// by the name of its scene object, not by its type.
class WindowObject : public ExtendedMonoBehavior {
  public:
    SS_CLASS(WindowObject, ExtendedMonoBehavior)
    SS_FIELDS(body)
    SS_METHODS(Deactivate)

    engine::Ref<engine::SceneObject> body;

    // The closing callback is stored before onActivated runs, replacing the one from an earlier
    // opening. onActivated receives null when this window is not a T, so it has to check its
    // argument.
    template <class T>
    void Activete(std::function<void(T*)> onActivated, std::function<void()> close) {
        closeAction = std::move(close);
        if (engine::SceneObject* b = body.Get()) b->SetActive(true);
        if (onActivated) onActivated(dynamic_cast<T*>(this));
    }
    void Deactivate();

  protected:
    // May be empty, since a caller can pass no callback; test it before calling, as an empty
    // std::function throws.
    std::function<void()> closeAction;
};

class WindowController : public engine::Behaviour {
  public:
    SS_CLASS(WindowController, engine::Behaviour)
    SS_FIELDS(windows)

    std::vector<engine::Ref<WindowObject>> windows;
    // Gives the controller created last, as each new one replaces the one before in WhenCreated.
    static WindowController* Instance() { return _instance.Get(); }

    // Opens the first window whose scene object has this name and leaves the others as they are.
    // With an unknown name nothing happens and neither callback is called. T has to be written out
    // when lambdas are passed, as it cannot be deduced from them.
    template <class T>
    void OpenWindow(const std::string& name, std::function<void(T*)> onOpened, std::function<void()> close) {
        for (auto& w : windows)
            if (WindowObject* win = w.Get(); win && win->GetSceneObject()->Name() == name) {
                // Both callbacks are moved away here, so the search has to end with this window.
                win->Activete<T>(std::move(onOpened), std::move(close));
                return;
            }
    }

  protected:
    void WhenCreated() override { _instance.Reset(this); }

  private:
    static inline engine::Ref<WindowController> _instance;
};

class FailWindow : public WindowObject {
  public:
    SS_CLASS(FailWindow, WindowObject)
    SS_FIELDS(_stage, _cont, _lose)
    SS_METHODS(RestartLevel, WatchADAndContinue, Initialize)

    engine::Ref<engine::Text> _stage;
    engine::Ref<engine::SceneObject> _cont, _lose;
    void Initialize();
    void RestartLevel();
    void WatchADAndContinue();
};

class WInWindow : public WindowObject {
  public:
    SS_CLASS(WInWindow, WindowObject)
    SS_FIELDS(doubleRew, Star1, Star2, Star3, Star1P, Star2P, Star3P, grayStar, collectedStar, levelNumber,
              CointsCount)
    SS_METHODS(RestartLevel, NextLevel, DoubleReward, Initialize)

    engine::Ref<engine::SceneObject> doubleRew;
    engine::Ref<engine::Image> Star1, Star2, Star3;
    engine::Ref<engine::SceneObject> Star1P, Star2P, Star3P;
    engine::Ref<engine::Texture> grayStar, collectedStar;
    engine::Ref<engine::Text> levelNumber, CointsCount;
    void Initialize() {}
    void RestartLevel();
    void NextLevel();
    void DoubleReward();
};

}  // namespace game
