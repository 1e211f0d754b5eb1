// The loader scene: the consent popup on the first launch, then the asynchronous load of the game
// scene with a fill bar and percent labels.
//
// Index
//   LoaderScreen   the loader scene's popup screen
//   MainLoader     the loading itself
//   BaseUI<T>      a view base with an id, an element and a disposal
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/events/EventDisposal.h"
#include "game/ui/BaseScreen.h"

namespace game {

class LoaderScreen : public BaseScreen {
  public:
    SS_CLASS(LoaderScreen, BaseScreen)
    SS_FIELDS()
    static LoaderScreen* Instance() { return _instance.Get(); }

  protected:
    void WhenCreated() override { _instance.Reset(this); }

  private:
    static inline engine::Ref<LoaderScreen> _instance;
};

class MainLoader : public engine::Behaviour {
  public:
    SS_CLASS(MainLoader, engine::Behaviour)
    SS_FIELDS(fillBar, percents, _hiddenWhileAsking)
    SS_METHODS(StartLoadingGameScene)

    engine::Ref<engine::Image> fillBar;
    std::vector<engine::Ref<engine::Text>> percents;
    // Shown only once the consent popup is answered (the title and the bar would show around it).
    std::vector<engine::Ref<engine::SceneObject>> _hiddenWhileAsking;

    static MainLoader* Instance() { return _instance.Get(); }
    void StartLoadingGameScene();
    // The fill bar and every percent label show this progress (0..1).
    void ShowProgress(float progress);
    // progress x 100 with no decimals and a percent sign: 0.456 -> "46%".
    static std::string FormatPercent(float progress);
    // The load under way (null before StartLoadingGameScene).
    const std::shared_ptr<engine::SceneLoadOperation>& Operation() const { return _operation; }

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;

  private:
    engine::Routine Load(std::string sceneName);
    std::shared_ptr<engine::SceneLoadOperation> _operation;
    static inline engine::Ref<MainLoader> _instance;
};

template <class T>
class BaseUI : public ExtendedMonoBehavior {
  public:
    SS_CLASS(BaseUI, ExtendedMonoBehavior)
    SS_FIELDS(ID)
    std::string ID;
    T Element{};
    EventDisposal Disposal;

  protected:
    virtual void Initialize() = 0;
    void WhenCreated() override { Initialize(); }
    void WhenDestroyed() override { Disposal.Dispose(); }
};

}  // namespace game
