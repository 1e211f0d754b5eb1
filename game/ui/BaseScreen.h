// BaseScreen: a screen that opens popups over each other. Open popups and their dark backgrounds
// are kept on two stacks and closed from the top.
//
// Index
//   OpenPopup<T>(name, onOpened, onClose, skipBlackButton, needFast)   by template name
//   OpenPopup<T>(onOpened, onClose, skipBlackButton, needFast)         by class
//   CloseCurrentPopup / CloseCurrentFast   the top popup
//   ClosePopup / FastClose                 stack upkeep when a popup closes (the top entries, or
//                                          the given popup's own entries wherever they are)
//   CurrentBackground, PopupOpened         the background made last; raised after every opening
// The template is looked up in the call (an unknown one throws at once); the background and the
// popup are created one frame later.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/UiRect.h"
#include "game/core/config/ExtendedMonoBehavior.h"
#include "game/ui/Popup.h"

namespace game {

class BaseScreen : public ExtendedMonoBehavior {
  public:
    SS_CLASS(BaseScreen, ExtendedMonoBehavior)
    SS_FIELDS(popupsParentToScale)

    engine::Ref<engine::UiRect> popupsParentToScale;

    template <class T>
    void OpenPopup(const std::string& popupName, std::function<void(T*)> onOpened = nullptr,
                   std::function<void()> onClose = nullptr, bool skipBlackButton = false,
                   bool needFast = false) {
        Popup* tpl = PopupsConfig::Instance()->GetPopup(popupName);
        Open(tpl, Wrap<T>(std::move(onOpened)), std::move(onClose), skipBlackButton, needFast);
    }
    template <class T>
    void OpenPopup(std::function<void(T*)> onOpened = nullptr, std::function<void()> onClose = nullptr,
                   bool skipBlackButton = false, bool needFast = false) {
        Popup* tpl = PopupsConfig::Instance()->GetPopup<T>();
        Open(tpl, Wrap<T>(std::move(onOpened)), std::move(onClose), skipBlackButton, needFast);
    }

    void CloseCurrentPopup();
    void CloseCurrentFast();
    void ClosePopup();
    void FastClose(const Popup* popup = nullptr);

    const std::vector<engine::Ref<Popup>>& CurrentPopupsP() const { return _currentPopupsP; }
    size_t PanelCount() const { return _currentPanelsP.size(); }
    // Requests made but not yet created (the one-frame deferral).
    int PendingOpenings() const { return _pending; }

    static PopupBackground* CurrentBackground() { return _currentBackground.Get(); }
    static inline engine::Event<Popup*> PopupOpened;

  private:
    using Opened = std::function<void(Popup*)>;
    template <class T>
    static Opened Wrap(std::function<void(T*)> f) {
        if (!f) return nullptr;
        return [f = std::move(f)](Popup* p) { f(dynamic_cast<T*>(p)); };
    }
    void Open(Popup* tpl, Opened onOpened, std::function<void()> onClose, bool skipBlackButton,
              bool needFast);
    engine::Routine OpenNextFrame(engine::Ref<Popup> tpl, Opened onOpened, std::function<void()> onClose,
                                  bool skipBlackButton, bool needFast);
    void Create(Popup* tpl, const Opened& onOpened, const std::function<void()>& onClose,
                bool skipBlackButton, bool needFast);

    std::vector<engine::Ref<Popup>> _currentPopupsP;
    std::vector<engine::Ref<PopupBackground>> _currentPanelsP;
    int _pending = 0;
    static inline engine::Ref<PopupBackground> _currentBackground;
};

}  // namespace game
