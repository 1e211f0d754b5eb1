// The skins popup: the skins of the selected visual variant on pages of four, paged by swiping,
// by the arrows or by the page dots. A tap on a skin shows it on the gun behind the popup; the
// button below buys a closed skin for its price (coins, or opens it once the player has won enough
// levels), or selects an opened one. A purchase vibrates and plays "Upgrade_Successful"; a price
// the player cannot pay shakes the button red and changes nothing. Closing the popup puts the
// selected skin back on the gun.
//
// Index
//   SkinElement                    one skin on a page: icon, lock and price, selected tick, focus
//   SkinSelectionButtonPresentor   the buy / select button's label and price
//   SkinsPopup                     pages, ClickToSkinIndex, BuyButton, page arrows
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/meta/Skins.h"
#include "game/ui/Popup.h"
#include "game/ui/ShopViews.h"

namespace game {

class SkinElement : public engine::Behaviour {
  public:
    SS_CLASS(SkinElement, engine::Behaviour)
    SS_FIELDS(_icon, _lock, _selectedMark, _focus, _price)
    engine::Ref<engine::Image> _icon;
    engine::Ref<engine::SceneObject> _focus;         // shown on the skin looked at
    engine::Ref<engine::SceneObject> _lock;          // shown while the skin is closed
    engine::Ref<engine::SceneObject> _selectedMark;  // shown on the skin the gun wears
    engine::Ref<PricePresentor> _price;              // the price of a closed skin

    SelectionItem* Selection();
    int SkinIndex() const { return _skinIndex; }
    void Init(SkinData* skin, int skinIndex);
    void Refresh();
    void SetFocused(bool on);

  private:
    engine::Ref<SelectionItem> _selection;
    engine::Ref<SkinData> _skin;
    int _skinIndex = -1;
};

class SkinSelectionButtonPresentor : public engine::Behaviour {
  public:
    SS_CLASS(SkinSelectionButtonPresentor, engine::Behaviour)
    SS_FIELDS(_text, _price, _selectText, _selectedText, _background, _buyColor, _selectColor, _selectedColor)
    engine::Ref<engine::Text> _text;
    engine::Ref<PricePresentor> _price;
    std::string _selectText = "Select";
    std::string _selectedText = "Selected";
    engine::Ref<engine::Image> _background;
    engine::Color _buyColor{1, 0.79f, 0.24f, 1};
    engine::Color _selectColor{0.22f, 0.7f, 0.42f, 1};
    engine::Color _selectedColor{0.79f, 0.81f, 0.86f, 1};

    void UpdateView(int skinIndex);
};

class SkinsPopup : public Popup {
  public:
    SS_CLASS(SkinsPopup, Popup)
    SS_FIELDS(_selected, _pageTemplate, _elementTemplate, _buttonView, _pagination, _pageToggleTemplate,
              _pageParent, _scrollSnap, _pricePresentor, _skinsCountInPage, _nameText, _buyButton,
              _previousPageButton, _nextPageButton)
    SS_METHODS(BuyButton, NextPage, PreviousPage)

    engine::Ref<SkinElement> _selected;         // the element looked at
    engine::Ref<engine::UiRect> _pageTemplate;  // an empty page, as wide as the view
    engine::Ref<SkinElement> _elementTemplate;
    engine::Ref<SkinSelectionButtonPresentor> _buttonView;
    engine::Ref<engine::Pagination> _pagination;
    engine::Ref<engine::Toggle> _pageToggleTemplate;
    engine::Ref<engine::UiRect> _pageParent;
    engine::Ref<engine::ScrollRect> _scrollSnap;
    engine::Ref<PricePresentor> _pricePresentor;
    int _skinsCountInPage = 4;
    engine::Ref<engine::Text> _nameText;                   // the looked-at skin's name
    engine::Ref<engine::UiRect> _buyButton;                // shaken when the price cannot be paid
    engine::Ref<engine::SceneObject> _previousPageButton;  // hidden on the first page
    engine::Ref<engine::SceneObject> _nextPageButton;      // hidden on the last page

    int PagesCount() const;
    int CurrentPage() const;
    int SelectedSkinIndex() const { return _selectedSkinIndex; }
    const std::vector<SkinElement*>& Elements() const { return _elements; }

    void ClickToSkinIndex(int index);
    // Buys the looked-at skin, or selects it when it is opened already.
    void BuyButton();
    void NextPage();
    void PreviousPage();

  protected:
    void OnAwake() override;
    void OnStart() override;
    void EachFrame() override;
    void WhenDestroyed() override;

  private:
    void BuildPages();
    void RefreshAll();
    void UpdateArrows();
    std::vector<engine::SceneObject*> _pages;
    std::vector<SkinElement*> _elements;
    std::vector<SkinData*> _skins;
    int _selectedSkinIndex = 0;
    int _shownPage = -1;
};

void RegisterSkinsPopupTypes();

}  // namespace game
