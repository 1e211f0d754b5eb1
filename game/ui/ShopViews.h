// The views of the meta-game: single selection, shop item buttons with their prices and selection
// mark, price views that pick a visual per kind of price, currency counters, and a tab bar that
// shows one panel at a time. They hold no saved state; everything goes through the economy.
//
// Index
//   UIBehaviour                    SetActive: the canvas group's alpha and pointer blocking
//   SelectionContext / SelectionItem   one selected item; Selected / Deselected callbacks
//   ShopItemUI, ShopSelectionContext, UnlockableShopItemUI   a shop item's button, price, mark
//   PricePresentor, PriceUI, ShopPriceUI   draw a price with the first visualizer that can
//   CurrencyPriceVisualizer, ShopCurrencyPriceVisualizer, FreePriceVisualizer,
//   ProgressionPriceVisualizer     the visualizers (a currency count, nothing, "win N levels")
//   CurrencyPresenterBase, CurrencyCounterPresenter, CurrencyProgressPresenter   a currency shown
//   TabButton, TabGroup, TabGroupElement   the tab bar
//
// The shop's selection context and its views are named with "Shop" where the economy has a type of
// the same name (ShopSelectionContext, ShopPriceUI, ShopCurrencyPriceVisualizer).
#pragma once

#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/meta/Currency.h"
#include "game/meta/ShopItem.h"
#include "game/toolkit/roots/RootProvider.h"
#include "game/ui/CounterViewBase.h"
#include "game/ui/ViewBase.h"

namespace game {

class UIBehaviour : public engine::Behaviour {
  public:
    SS_CLASS(UIBehaviour, engine::Behaviour)
    SS_FIELDS()
    engine::CanvasGroup* CanvasGroup();
    // Alpha 1 and blocking the pointer, or alpha 0 and letting it through; the object stays active.
    void SetActive(bool isActive);
    bool IsShown();

  protected:
    void WhenCreated() override { CanvasGroup(); }

  private:
    engine::Ref<engine::CanvasGroup> _group;
};

class SelectionContext;

class SelectionItem : public UIBehaviour {
  public:
    SS_CLASS(SelectionItem, UIBehaviour)
    SS_FIELDS(Selected, Deselected)
    SS_METHODS(Select)
    engine::CallbackList<> Selected;
    engine::CallbackList<> Deselected;
    SelectionContext* Context() const { return _context.Get(); }
    void Select();

  protected:
    void WhenCreated() override;

  private:
    engine::Ref<SelectionContext> _context;
};

class SelectionContext : public engine::Behaviour {
  public:
    SS_CLASS(SelectionContext, engine::Behaviour)
    SS_FIELDS()
    SelectionItem* PreviewSelected() const { return _selected.Get(); }
    void Select(SelectionItem* item);

  private:
    engine::Ref<SelectionItem> _selected;
};

// Price views --------------------------------------------------------------------------------------
class PriceVisualizer : public UIBehaviour {
  public:
    SS_CLASS(PriceVisualizer, UIBehaviour)
    SS_FIELDS()
    virtual bool CanShowPrice(IPrice* price) const = 0;
    virtual void Show(IPrice* price, bool canBuy) = 0;
};

class CurrencyPriceVisualizer : public PriceVisualizer {
  public:
    SS_CLASS(CurrencyPriceVisualizer, PriceVisualizer)
    SS_FIELDS(_text, _textFormat, _icon, _canBuyColor, _cannotBuyColor)
    engine::Ref<engine::Text> _text;
    std::string _textFormat = "x{0}";
    engine::Ref<engine::Image> _icon;
    engine::Color _canBuyColor = engine::Color::White();
    engine::Color _cannotBuyColor = engine::Color::Red();
    bool CanShowPrice(IPrice* price) const override;
    void Show(IPrice* price, bool canBuy) override;
};

class ShopCurrencyPriceVisualizer : public PriceVisualizer {
  public:
    SS_CLASS(ShopCurrencyPriceVisualizer, PriceVisualizer)
    SS_FIELDS(_text, _icon, _canBuyColor, _cannotBuyColor)
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::Image> _icon;
    engine::Color _canBuyColor = engine::Color::White();
    engine::Color _cannotBuyColor = engine::Color::Red();
    bool CanShowPrice(IPrice* price) const override;
    void Show(IPrice* price, bool canBuy) override;
};

class FreePriceVisualizer : public PriceVisualizer {
  public:
    SS_CLASS(FreePriceVisualizer, PriceVisualizer)
    SS_FIELDS()
    bool CanShowPrice(IPrice* price) const override;
    void Show(IPrice*, bool) override {}
};

// A price won by play: "win N levels" (the format's {0}), coloured by whether the wins are there.
class ProgressionPriceVisualizer : public PriceVisualizer {
  public:
    SS_CLASS(ProgressionPriceVisualizer, PriceVisualizer)
    SS_FIELDS(_text, _textFormat, _canBuyColor, _cannotBuyColor)
    engine::Ref<engine::Text> _text;
    std::string _textFormat = "win {0} levels";
    engine::Color _canBuyColor = engine::Color::White();
    engine::Color _cannotBuyColor = engine::Color::White();
    bool CanShowPrice(IPrice* price) const override;
    void Show(IPrice* price, bool canBuy) override;
};

class PricePresentor : public UIBehaviour {
  public:
    SS_CLASS(PricePresentor, UIBehaviour)
    SS_FIELDS(_prices)
    std::vector<engine::Ref<PriceVisualizer>> _prices;
    void UpdateView(IPrice* price, bool canBuy);
    // canBuy from the price itself (none: free).
    void UpdateView(IPrice* price);
};

class PriceUI : public UIBehaviour {
  public:
    SS_CLASS(PriceUI, UIBehaviour)
    SS_FIELDS(_prices)
    std::vector<engine::Ref<PriceVisualizer>> _prices;
    void SetPrice(IPrice* price, bool canBuy);
};

class ShopPriceUI : public PriceUI {
  public:
    SS_CLASS(ShopPriceUI, PriceUI)
    SS_FIELDS()
};

// Shop views ---------------------------------------------------------------------------------------
class ShopSelectionContext;

class ShopItemUI : public engine::Behaviour {
  public:
    SS_CLASS(ShopItemUI, engine::Behaviour)
    SS_FIELDS(Item, SelectContext, PriceVisualizer, Selection, _title, _locked)
    SS_METHODS(Select)
    engine::Ref<ShopItem> Item;
    engine::Ref<ShopSelectionContext> SelectContext;
    engine::Ref<PriceUI> PriceVisualizer;
    engine::Ref<UIBehaviour> Selection;
    engine::Ref<engine::Text> _title;          // what the next purchase gives (optional)
    engine::Ref<engine::SceneObject> _locked;  // shown while the item is locked (optional)

    // Locked: previews this view in its context. Otherwise buys (with the shop's feedback) and
    // refreshes; a price that cannot be paid shakes the price red and changes nothing.
    void Select();
    void Refresh();
    // Raised after a purchase went through.
    engine::Event<ShopItemUI*> Bought;

  protected:
    void WhenEnabled() override { Refresh(); }
};

class ShopSelectionContext : public engine::Behaviour {
  public:
    SS_CLASS(ShopSelectionContext, engine::Behaviour)
    SS_FIELDS(Context)
    std::vector<engine::Ref<ShopItemUI>> Context;
    ShopItemUI* Preview() const { return _preview.Get(); }
    void Select(ShopItemUI* view);

  protected:
    void WhenEnabled() override;

  private:
    engine::Ref<ShopItemUI> _preview;
    bool _started = false;
};

class UnlockableShopItemUI : public engine::Behaviour {
  public:
    SS_CLASS(UnlockableShopItemUI, engine::Behaviour)
    SS_FIELDS(AttachedItem)
    engine::Ref<ShopItem> AttachedItem;
    IProduct* Product() const { return _product; }

  protected:
    void AtFirstFrame() override;

  private:
    IProduct* _product = nullptr;
};

// Currency presenters -------------------------------------------------------------------------------
class CurrencyPresenterBase : public engine::Behaviour {
  public:
    SS_CLASS(CurrencyPresenterBase, engine::Behaviour)
    SS_FIELDS(ObservableCurrency)
    engine::Ref<Currency> ObservableCurrency;

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;
    virtual void OnCountChanged(int diff) { (void)diff; }

  private:
    void Changed(int diff) { OnCountChanged(diff); }
    engine::Ref<Currency> _subscribed;
};

class CurrencyCounterPresenter : public CurrencyPresenterBase {
  public:
    SS_CLASS(CurrencyCounterPresenter, CurrencyPresenterBase)
    SS_FIELDS(_counter)
    engine::Ref<CounterViewBase> _counter;

  protected:
    void AtFirstFrame() override;
    void OnCountChanged(int diff) override;
};

class CurrencyProgressPresenter : public CurrencyPresenterBase {
  public:
    SS_CLASS(CurrencyProgressPresenter, CurrencyPresenterBase)
    SS_FIELDS(_progressVisualizer)
    SS_METHODS(Show, Hide, OnGameStarted)
    engine::Ref<FloatView> _progressVisualizer;
    void Show();
    void Hide();
    void OnGameStarted();

  protected:
    void AtFirstFrame() override { Refresh(); }
    void OnCountChanged(int) override { Refresh(); }

  private:
    void Refresh();
};

// Tabs ----------------------------------------------------------------------------------------------
class TabGroup;

class TabGroupElement : public engine::Behaviour {
  public:
    SS_CLASS(TabGroupElement, engine::Behaviour)
    SS_FIELDS(_root)
    engine::Poly<RootProvider> _root;
    void Show();
    void Hide();
};

class TabButton : public engine::Behaviour,
                  public engine::IPointerClickHandler,
                  public engine::IPointerEnterHandler,
                  public engine::IPointerExitHandler {
  public:
    SS_CLASS(TabButton, engine::Behaviour)
    SS_FIELDS(_root, _onTabEnter, _onTabExit, _onTabSelected, _onTabDeselected, Index, _background)
    engine::Poly<RootProvider> _root;
    engine::CallbackList<> _onTabEnter, _onTabExit, _onTabSelected, _onTabDeselected;
    int Index = 0;
    engine::Ref<engine::Image> _background;

    void Init(TabGroup* group, int index);
    void Select();
    void Deselect();
    bool IsSelected() const { return _isSelected; }
    void SetColor(engine::Color c);
    void OnPointerClick(const engine::PointerEventData&) override;
    void OnPointerEnter(const engine::PointerEventData&) override { _onTabEnter.Invoke(); }
    void OnPointerExit(const engine::PointerEventData&) override {
        if (!_isSelected) _onTabExit.Invoke();
    }

  private:
    bool _isSelected = false;
    engine::Ref<TabGroup> _tabGroup;
};

class TabGroup : public engine::Behaviour {
  public:
    SS_CLASS(TabGroup, engine::Behaviour)
    SS_FIELDS(_tabButtons, _elements, _tabIdleColor, _tabActiveColor, _isCanBeInactive)
    SS_METHODS(ShowNextTab, ShowPreviousTab)
    std::vector<engine::Ref<TabButton>> _tabButtons;
    std::vector<engine::Ref<TabGroupElement>> _elements;
    engine::Color _tabIdleColor = engine::Color::White();
    engine::Color _tabActiveColor = engine::Color::Red();
    bool _isCanBeInactive = false;

    TabButton* ActiveTab() const { return _activeTab.Get(); }
    void OnTabSelected(TabButton* button);
    void ShowNextTab();
    void ShowPreviousTab();
    void OnPanelClosed(TabGroupElement* panel);
    void Init(std::vector<engine::Ref<TabButton>> buttons, std::vector<engine::Ref<TabGroupElement>> panels);

  protected:
    void WhenCreated() override;
    void WhenEnabled() override;
    void AtFirstFrame() override;

  private:
    int IndexOf(const TabButton* b) const;
    engine::Ref<TabButton> _activeTab, _lastSelectedTab;
    bool _started = false;
};

void RegisterShopViewTypes();

}  // namespace game
