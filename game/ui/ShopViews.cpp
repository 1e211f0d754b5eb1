/*
 * Draws shop items, prices, currency counts and tabs, and passes the player's presses on to the
 * economy. A price goes from ShopItemUI::Refresh through PriceUI to DrawWith, which asks the
 * visualizers which of them can show it. Selection runs through a context that remembers one view
 * and turns the old one off before the new one on. Currency presenters listen to CountChanged from
 * creation to destruction and read the count afresh. Tabs pair buttons with panels by their
 * position in two lists, and clicks and next or previous steps all go through
 * TabGroup::OnTabSelected.
 */
#include "game/ui/ShopViews.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"
#include "game/meta/Prices.h"
#include "game/ui/ShakeRed.h"

namespace game {

namespace {

// The format is a runtime string, so a bad one throws instead of failing to compile: "x{0}" with
// 50 gives "x50", while "x{0" falls back to "50".
std::string FormatOrPlain(const std::string& format, long long value) {
    try {
        return fmt::format(fmt::runtime(format), value);
    } catch (const fmt::format_error&) {
        return fmt::format("{}", value);  // a format the designer mistyped
    }
}

// Shows each visualizer that accepts the price and hides the rest, without stopping at the first
// match: two that take a CurrencyPrice are both drawn.
void DrawWith(const std::vector<engine::Ref<PriceVisualizer>>& visualizers, IPrice* price, bool canBuy) {
    for (const auto& r : visualizers) {
        PriceVisualizer* v = r.Get();
        if (!v) continue;
        const bool mine = v->CanShowPrice(price);
        v->SetActive(mine);
        if (mine) v->Show(price, canBuy);
    }
}

}  // namespace

// Shaking ----------------------------------------------------------------------------------------
void ShakeRed(engine::UiRect* rect, engine::Graphic* tint) {
    if (!rect) return;
    // An earlier shake on this rect is ended before position and colour are read; a shifted place
    // or red tint taken as the original would be what this shake restores.
    engine::Tween::Kill(rect, true);
    const engine::Vector2 home = rect->AnchoredPosition();
    engine::Ref<engine::UiRect> r(rect);
    engine::Ref<engine::Graphic> g(tint);
    const engine::Color original = tint ? tint->Color() : engine::Color::White();
    const engine::Color red{0.9f, 0.22f, 0.23f, original.a};
    engine::Tween::Float(
        0, 1, 0.4f,
        [r, g, home, original, red](float t) {
            engine::UiRect* rr = r.Get();
            if (!rr) return;
            const float fade = 1.0f - t;
            // Four full swings that die away: at t = 0.0625 the sine is 1 and the offset is 24 *
            // 0.9375 = 22.5; at t = 1 it is 0.
            rr->SetAnchoredPosition({home.x + std::sin(t * 6.2831853f * 4.0f) * 24.0f * fade, home.y});
            if (engine::Graphic* gg = g.Get()) {
                const float k = t < 0.999f ? fade : 0.0f;
                gg->SetColor({original.r + (red.r - original.r) * k, original.g + (red.g - original.g) * k,
                              original.b + (red.b - original.b) * k, original.a});
            }
        },
        rect)
        .SetUpdate(engine::TweenUpdate::Realtime)
        .OnComplete([r, g, home, original] {
            if (engine::UiRect* rr = r.Get()) rr->SetAnchoredPosition(home);
            if (engine::Graphic* gg = g.Get()) gg->SetColor(original);
        });
}

// UIBehaviour ------------------------------------------------------------------------------------
engine::CanvasGroup* UIBehaviour::CanvasGroup() {
    // Looked up on first use and kept; null when the object has no group. SetActive then adds one,
    // and IsShown takes the view as shown.
    if (!_group) _group.Reset(GetComponent<engine::CanvasGroup>());
    return _group.Get();
}

void UIBehaviour::SetActive(bool isActive) {
    engine::CanvasGroup* g = CanvasGroup();
    if (!g) {
        g = GetSceneObject()->AddComponent<engine::CanvasGroup>();
        _group.Reset(g);
    }
    g->SetAlpha(isActive ? 1.0f : 0.0f);
    g->SetBlocksRaycasts(isActive);
}

bool UIBehaviour::IsShown() {
    engine::CanvasGroup* g = CanvasGroup();
    return !g || g->Alpha() > 0;
}

// Selection --------------------------------------------------------------------------------------
void SelectionItem::WhenCreated() {
    UIBehaviour::WhenCreated();
    // Starts at the item's own object, and the nearest context upwards wins. An item that finds
    // none ignores Select, and neither callback fires.
    for (engine::Transform* t = GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetSceneObject()->GetComponent<SelectionContext>()) {
            _context.Reset(c);
            return;
        }
    SS_LOG_WARN("у выбераемого айтема нету контекста");
}

void SelectionItem::Select() {
    if (SelectionContext* c = _context.Get()) c->Select(this);
}

// The old item hears Deselected before the new one hears Selected, and _selected moves last, so
// PreviewSelected still returns the old item inside both callbacks. Selecting the current item
// again fires both on it; null clears the selection.
void SelectionContext::Select(SelectionItem* item) {
    if (SelectionItem* old = _selected.Get()) old->Deselected.Invoke();
    if (item) item->Selected.Invoke();
    _selected.Reset(item);
}

// Price views ------------------------------------------------------------------------------------
bool CurrencyPriceVisualizer::CanShowPrice(IPrice* price) const {
    return dynamic_cast<CurrencyPrice*>(price) != nullptr;
}

void CurrencyPriceVisualizer::Show(IPrice* price, bool canBuy) {
    auto* p = dynamic_cast<CurrencyPrice*>(price);
    if (!p) return;
    if (engine::Text* t = _text.Get()) {
        t->SetText(FormatOrPlain(_textFormat, p->Count));
        t->SetColor(canBuy ? _canBuyColor : _cannotBuyColor);
    }
    // A currency without a ShopIcon leaves the sprite as it was.
    if (engine::Image* i = _icon.Get())
        if (p->Currency && p->Currency->ShopIcon) i->SetSprite(p->Currency->ShopIcon.Get());
}

bool ShopCurrencyPriceVisualizer::CanShowPrice(IPrice* price) const {
    return dynamic_cast<CurrencyPrice*>(price) != nullptr;
}

void ShopCurrencyPriceVisualizer::Show(IPrice* price, bool canBuy) {
    auto* p = dynamic_cast<CurrencyPrice*>(price);
    if (!p) return;
    if (engine::Text* t = _text.Get()) {
        t->SetText(fmt::format("{}", p->Count));
        t->SetColor(canBuy ? _canBuyColor : _cannotBuyColor);
    }
    if (engine::Image* i = _icon.Get())
        if (p->Currency && p->Currency->ShopIcon) i->SetSprite(p->Currency->ShopIcon.Get());
}

bool FreePriceVisualizer::CanShowPrice(IPrice* price) const {
    // No price at all counts as free, in line with PricePresentor::UpdateView, which takes null as
    // affordable.
    return !price || dynamic_cast<Free*>(price) != nullptr;
}

bool ProgressionPriceVisualizer::CanShowPrice(IPrice* price) const {
    return dynamic_cast<GameProgressionPrice*>(price) != nullptr;
}

void ProgressionPriceVisualizer::Show(IPrice* price, bool canBuy) {
    auto* p = dynamic_cast<GameProgressionPrice*>(price);
    if (!p) return;
    if (engine::Text* t = _text.Get()) {
        t->SetText(FormatOrPlain(_textFormat, p->_requiresVictories));
        t->SetColor(canBuy ? _canBuyColor : _cannotBuyColor);
    }
}

void PricePresentor::UpdateView(IPrice* price, bool canBuy) {
    DrawWith(_prices, price, canBuy);
}

void PricePresentor::UpdateView(IPrice* price) {
    UpdateView(price, !price || price->IsCanBuy());
}

void PriceUI::SetPrice(IPrice* price, bool canBuy) {
    DrawWith(_prices, price, canBuy);
}

// Shop views -------------------------------------------------------------------------------------
void ShopItemUI::Refresh() {
    ShopItem* item = Item.Get();
    if (!item) return;
    // An offer whose conditions are met by now opens here, where the player sees it.
    if (item->IsUnlockable && !item->IsUnlocked()) item->TryUnlock();
    // Read after TryUnlock, so the lock, title and price below reflect an unlock that has just
    // happened.
    IProduct* product = item->GetProduct();
    const bool unlocked = item->IsUnlocked();
    if (engine::SceneObject* l = _locked.Get()) l->SetActive(!unlocked);
    if (engine::Text* t = _title.Get()) {
        // Starts empty and is set in any case, so an item with no reward to name does not keep its
        // old title.
        std::string text;
        if (IReward* r = product ? product->Reward() : nullptr) {
            if (auto* c = dynamic_cast<CurrencyReward*>(r))
                text = fmt::format("+{} coins", c->Count);
            else
                text = r->DisplayName();
        } else if (item->IsUpgradable) {
            text = "Max level";
        }
        t->SetText(text);
    }
    PriceUI* price = PriceVisualizer.Get();
    if (!price) return;
    if (!unlocked || !product) {
        price->SetActive(false);
        return;
    }
    price->SetActive(true);
    price->SetPrice(product->Price(), item->CanBuy());
}

void ShopItemUI::Select() {
    ShopItem* item = Item.Get();
    if (!item) return;
    if (!item->IsUnlocked()) {
        if (ShopSelectionContext* c = SelectContext.Get()) c->Select(this);
        return;
    }
    if (ShopHandler::TryBuy(*item)) {
        // Redrawn before Bought is raised, so listeners find the button up to date.
        Refresh();
        Bought.Invoke(this);
        return;
    }
    auto* rect = GetComponent<engine::UiRect>();
    ShakeRed(rect, GetComponent<engine::Image>());
}

void ShopSelectionContext::WhenEnabled() {
    // The set-up runs on the first enabling alone; later ones keep the preview as it was left.
    if (_started) return;
    _started = true;
    for (const auto& r : Context) {
        ShopItemUI* v = r.Get();
        if (!v) continue;
        ShopItem* item = v->Item.Get();
        const bool selected = item && item->Selected && item->Selected->IsSelected();
        if (selected) {
            // Goes through Select so that _preview is set too, and the next choice knows which
            // view to turn off.
            Select(v);
        } else if (UIBehaviour* mark = v->Selection.Get()) {
            mark->SetActive(false);
        }
    }
}

// Moves both the economy's selection and the visible mark. The old view goes first, so choosing
// the same view again ends with it selected.
void ShopSelectionContext::Select(ShopItemUI* view) {
    if (ShopItemUI* old = _preview.Get()) {
        ShopItem* item = old->Item.Get();
        if (item && item->Selected) {
            item->Selected->Deselect();
            if (UIBehaviour* mark = old->Selection.Get()) mark->SetActive(false);
        }
    }
    if (view) {
        ShopItem* item = view->Item.Get();
        if (item && item->Selected) item->Selected->Select();
        if (UIBehaviour* mark = view->Selection.Get()) mark->SetActive(true);
    }
    _preview.Reset(view);
}

void UnlockableShopItemUI::AtFirstFrame() {
    // Taken once: Product returns null before the first frame and does not follow a later change
    // of the item's product.
    if (ShopItem* item = AttachedItem.Get()) _product = item->GetProduct();
}

// Currency presenters ----------------------------------------------------------------------------
void CurrencyPresenterBase::WhenCreated() {
    if (Currency* c = ObservableCurrency.Get()) {
        c->CountChanged.Add(this, &CurrencyPresenterBase::Changed);
        // Remembers the currency subscribed to, so WhenDestroyed removes the callback from that
        // one even if ObservableCurrency has been pointed elsewhere.
        _subscribed.Reset(c);
    }
}

void CurrencyPresenterBase::WhenDestroyed() {
    if (Currency* c = _subscribed.Get()) c->CountChanged.Remove(this, &CurrencyPresenterBase::Changed);
    _subscribed.Reset();
}

void CurrencyCounterPresenter::AtFirstFrame() {
    Currency* c = ObservableCurrency.Get();
    if (CounterViewBase* v = _counter.Get()) v->UpdateValueInstantly(c ? c->Count() : 0);
}

void CurrencyCounterPresenter::OnCountChanged(int) {
    Currency* c = ObservableCurrency.Get();
    if (CounterViewBase* v = _counter.Get()) v->UpdateValue(c ? c->Count() : 0);
}

void CurrencyProgressPresenter::Refresh() {
    Currency* c = ObservableCurrency.Get();
    FloatView* v = _progressVisualizer.Get();
    if (!c || !v) return;
    // The share of the starting count: 30 of 120 gives 0.25. It is not clamped, so 150 of 120
    // gives 1.25; a StartCount of 0 or less gives 0 and avoids dividing by zero.
    v->SetValue(c->StartCount > 0 ? static_cast<float>(c->Count()) / static_cast<float>(c->StartCount)
                                  : 0.0f);
}

void CurrencyProgressPresenter::Show() {
    if (FloatView* v = _progressVisualizer.Get()) v->Enable();
}

void CurrencyProgressPresenter::Hide() {
    if (FloatView* v = _progressVisualizer.Get()) v->Disable();
}

void CurrencyProgressPresenter::OnGameStarted() {
    Show();
    Refresh();
}

// Tabs -------------------------------------------------------------------------------------------
void TabGroupElement::Show() {
    if (_root)
        _root->TryEnable();
    else
        GetSceneObject()->SetActive(true);
}

void TabGroupElement::Hide() {
    if (_root)
        _root->TryDisable();
    else
        GetSceneObject()->SetActive(false);
}

void TabButton::Init(TabGroup* group, int index) {
    _tabGroup.Reset(group);
    Index = index;
    if (group) SetColor(group->_tabIdleColor);
}

void TabButton::SetColor(engine::Color c) {
    if (!_background) _background.Reset(GetComponent<engine::Image>());
    if (engine::Image* i = _background.Get()) i->SetColor(c);
}

// Changes this button alone. Panels and other buttons are handled by TabGroup::OnTabSelected, so a
// click goes to the group and not straight here.
void TabButton::Select() {
    if (TabGroup* g = _tabGroup.Get()) SetColor(g->_tabActiveColor);
    _isSelected = true;
    _onTabSelected.Invoke();
}

void TabButton::Deselect() {
    if (TabGroup* g = _tabGroup.Get()) SetColor(g->_tabIdleColor);
    _isSelected = false;
    _onTabDeselected.Invoke();
}

void TabButton::OnPointerClick(const engine::PointerEventData&) {
    if (TabGroup* g = _tabGroup.Get()) g->OnTabSelected(this);
}

void TabGroup::WhenCreated() {
    for (size_t i = 0; i < _tabButtons.size(); ++i)
        if (TabButton* b = _tabButtons[i].Get()) b->Init(this, static_cast<int>(i));
}

void TabGroup::AtFirstFrame() {
    _started = true;
    if (!_isCanBeInactive && !_tabButtons.empty() && !_activeTab) OnTabSelected(_tabButtons[0].Get());
}

void TabGroup::WhenEnabled() {
    if (_isCanBeInactive || _activeTab || _tabButtons.empty()) return;
    // Reopens the tab that OnPanelClosed cleared. With no earlier tab, the choice is left to
    // AtFirstFrame or, once that has run, to ShowNextTab, which begins at tab 0.
    if (_lastSelectedTab) {
        OnTabSelected(_lastSelectedTab.Get());
    } else if (_started) {
        ShowNextTab();
    }
}

// The position is also the panel's index in _elements; -1 means the button is not in this group.
int TabGroup::IndexOf(const TabButton* b) const {
    for (size_t i = 0; i < _tabButtons.size(); ++i)
        if (_tabButtons[i].Get() == b) return static_cast<int>(i);
    return -1;
}

void TabGroup::OnTabSelected(TabButton* button) {
    TabButton* active = _activeTab.Get();
    if (active) active->Deselect();
    if (!button) return;
    const int index = IndexOf(button);
    // Choosing the active tab again closes it if the group may be empty. Otherwise it takes the
    // other branch and is selected anew, so its deselected and selected callbacks both fire.
    if (button == active && _isCanBeInactive) {
        _activeTab.Reset();
        button->Deselect();
        if (index >= 0 && index < static_cast<int>(_elements.size()))
            if (TabGroupElement* e = _elements[static_cast<size_t>(index)].Get()) e->Hide();
    } else {
        _activeTab.Reset(button);
        _lastSelectedTab.Reset(button);
        button->Select();
        // Walks the whole list, so a panel opened by other means is hidden too; a button with no
        // matching panel hides them all.
        for (size_t i = 0; i < _elements.size(); ++i)
            if (TabGroupElement* e = _elements[i].Get()) {
                if (static_cast<int>(i) == index)
                    e->Show();
                else
                    e->Hide();
            }
    }
    // Catches buttons marked selected outside the group, for example by a direct
    // TabButton::Select.
    for (const auto& r : _tabButtons)
        if (TabButton* b = r.Get(); b && b != _activeTab.Get() && b->IsSelected()) b->Deselect();
}

void TabGroup::ShowNextTab() {
    if (_tabButtons.empty()) return;
    // With three tabs, tab 2 leads to (2 + 1) % 3 = 0; no active tab counts as -1 and also leads
    // to 0.
    const int i = _activeTab ? IndexOf(_activeTab.Get()) : -1;
    OnTabSelected(_tabButtons[static_cast<size_t>((i + 1) % static_cast<int>(_tabButtons.size()))].Get());
}

void TabGroup::ShowPreviousTab() {
    if (_tabButtons.empty()) return;
    const int n = static_cast<int>(_tabButtons.size());
    const int i = _activeTab ? IndexOf(_activeTab.Get()) : 0;
    // Adding n keeps the remainder from going negative: with three tabs, tab 0 leads to (0 - 1 +
    // 3) % 3 = 2. No active tab counts as 0, so it leads to the last one too.
    OnTabSelected(_tabButtons[static_cast<size_t>((i - 1 + n) % n)].Get());
}

// Updates the button and the active tab but does not hide the panel itself. Panels other than the
// active one's are ignored, and _lastSelectedTab is kept for WhenEnabled.
void TabGroup::OnPanelClosed(TabGroupElement* panel) {
    TabButton* active = _activeTab.Get();
    if (!active) return;
    const int index = IndexOf(active);
    if (index >= 0 && index < static_cast<int>(_elements.size()) &&
        _elements[static_cast<size_t>(index)].Get() == panel) {
        active->Deselect();
        _activeTab.Reset();
    }
}

void TabGroup::Init(std::vector<engine::Ref<TabButton>> buttons,
                    std::vector<engine::Ref<TabGroupElement>> panels) {
    _tabButtons = std::move(buttons);
    _elements = std::move(panels);
    // WhenCreated numbered whatever list was there at the time, so the new buttons need their
    // group and index set here.
    for (size_t i = 0; i < _tabButtons.size(); ++i)
        if (TabButton* b = _tabButtons[i].Get()) b->Init(this, static_cast<int>(i));
}

// PriceVisualizer, which has pure virtuals, and CurrencyPresenterBase are not listed; their
// subclasses are.
void RegisterShopViewTypes() {
    using engine::RegisterType;
    RegisterType<UIBehaviour>();
    RegisterType<SelectionItem>();
    RegisterType<SelectionContext>();
    RegisterType<CurrencyPriceVisualizer>();
    RegisterType<ShopCurrencyPriceVisualizer>();
    RegisterType<FreePriceVisualizer>();
    RegisterType<ProgressionPriceVisualizer>();
    RegisterType<PricePresentor>();
    RegisterType<PriceUI>();
    RegisterType<ShopPriceUI>();
    RegisterType<ShopItemUI>();
    RegisterType<ShopSelectionContext>();
    RegisterType<UnlockableShopItemUI>();
    RegisterType<CurrencyCounterPresenter>();
    RegisterType<CurrencyProgressPresenter>();
    RegisterType<TabGroupElement>();
    RegisterType<TabButton>();
    RegisterType<TabGroup>();
}

}  // namespace game
