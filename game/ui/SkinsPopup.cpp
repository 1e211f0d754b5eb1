/*
 * Builds pages of skins to look at, select and buy, and has the player's skin preview follow the
 * choice. OnAwake opens earned skins and builds the pages; OnStart then selects the current skin's
 * element, whose Selected callback leads through ClickToSkinIndex to RefreshAll. Later clicks take
 * the same path, and BuyButton acts on the skin being looked at. Open and selected states are
 * asked of SkinsManager at each refresh, so _selectedSkinIndex is the skin in view and may differ
 * from the one in use.
 */
#include "game/ui/SkinsPopup.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/Vibration.h"
#include "game/gameplay/player/PlayerSkins.h"
#include "game/ui/ShakeRed.h"

namespace game {

// SkinElement --------------------------------------------------------------------------------------
SelectionItem* SkinElement::Selection() {
    if (!_selection) _selection.Reset(GetComponent<SelectionItem>());
    return _selection.Get();
}

// skinIndex must be the index SkinsManager knows the skin by: lock and selection are looked up
// with it, not with the SkinData.
void SkinElement::Init(SkinData* skin, int skinIndex) {
    _skin.Reset(skin);
    _skinIndex = skinIndex;
    if (engine::Image* i = _icon.Get())
        if (skin && skin->Icon) i->SetSprite(skin->Icon.Get());
    Refresh();
}

void SkinElement::Refresh() {
    const bool open = SkinsManager::IsSkinOpen(_skinIndex);
    if (engine::SceneObject* l = _lock.Get()) l->SetActive(!open);
    // Needs both conditions, so a selected skin that is not open gets no mark.
    if (engine::SceneObject* m = _selectedMark.Get())
        m->SetActive(open && SkinsManager::SelectedSkinIndex() == _skinIndex);
    if (PricePresentor* p = _price.Get()) {
        SkinData* skin = _skin.Get();
        if (open || !skin) {
            p->SetActive(false);
        } else {
            p->SetActive(true);
            p->UpdateView(skin->Price());
        }
    }
}

void SkinElement::SetFocused(bool on) {
    if (engine::SceneObject* f = _focus.Get()) f->SetActive(on);
}

// SkinSelectionButtonPresentor ---------------------------------------------------------------------
void SkinSelectionButtonPresentor::UpdateView(int skinIndex) {
    SkinsConfig* c = SkinsManager::Config();
    engine::Text* label = _text.Get();
    engine::Image* bg = _background.Get();
    if (!SkinsManager::IsSkinOpen(skinIndex)) {
        if (PricePresentor* p = _price.Get()) {
            p->SetActive(true);
            SkinData* skin = c ? c->GetSkin(skinIndex) : nullptr;
            p->UpdateView(skin ? skin->Price() : nullptr);
        }
        if (label) label->SetText("");
        if (bg) bg->SetColor(_buyColor);
        return;
    }
    const bool selected = SkinsManager::SelectedSkinIndex() == skinIndex;
    if (label) label->SetText(selected ? _selectedText : _selectText);
    if (bg) bg->SetColor(selected ? _selectedColor : _selectColor);
    if (PricePresentor* p = _price.Get()) p->SetActive(false);
}

// SkinsPopup ---------------------------------------------------------------------------------------
int SkinsPopup::PagesCount() const {
    const int per = std::max(1, _skinsCountInPage);
    // Rounds up: 9 skins at 4 a page give (9 + 3) / 4 = 3 pages, and no skins give 0.
    return (static_cast<int>(_skins.size()) + per - 1) / per;
}

int SkinsPopup::CurrentPage() const {
    // Skin 5 at 4 a page is on page 1. A negative index counts as 0 and a page size below 1 as 1,
    // which also rules out dividing by zero.
    return std::max(0, _selectedSkinIndex) / std::max(1, _skinsCountInPage);
}

void SkinsPopup::OnAwake() {
    // Skins won by play open here, before anything is drawn.
    SkinsManager::OpenEarnedSkins();
    _selectedSkinIndex = SkinsManager::SelectedSkinIndex();
    // Built at creation, so the paging view and its dots meet the pages at their first frame.
    BuildPages();
}

void SkinsPopup::BuildPages() {
    SkinsConfig* c = SkinsManager::Config();
    _skins = c ? c->GetAllSkins() : std::vector<SkinData*>{};
    engine::UiRect* parent = _pageParent.Get();
    engine::UiRect* pageTpl = _pageTemplate.Get();
    SkinElement* elementTpl = _elementTemplate.Get();
    // Without these no elements are made, and OnStart falls back to a direct RefreshAll.
    if (!parent || !pageTpl || !elementTpl) {
        SS_LOG_ERROR("skins popup: the page parent, page template or element template is missing");
        return;
    }
    const int per = std::max(1, _skinsCountInPage);
    const float width = pageTpl->Size().x;
    for (int page = 0; page < PagesCount(); ++page) {
        engine::UiRect* p = engine::Instantiate(pageTpl, parent->GetTransform());
        // Pages lie side by side, one template width apart: at a width of 800, page 2 sits 1600
        // along from the template.
        p->SetAnchoredPosition(pageTpl->AnchoredPosition() +
                               engine::Vector2{width * static_cast<float>(page), 0});
        p->GetSceneObject()->SetActive(true);  // the template itself stays hidden
        _pages.push_back(p->GetSceneObject());
        // The element template's slots: the page template's children give the places (a 2 x 2
        // grid for four), else the elements keep the template's own place.
        std::vector<engine::Transform*> slots;
        for (engine::Transform* t : p->GetTransform()->Children()) slots.push_back(t);
        for (int k = 0; k < per; ++k) {
            // At 4 a page, slot 2 of page 1 is skin 6; with 9 skins the last page stops after skin
            // 8.
            const int index = page * per + k;
            if (index >= static_cast<int>(_skins.size())) break;
            engine::Transform* slot =
                k < static_cast<int>(slots.size()) ? slots[static_cast<size_t>(k)] : p->GetTransform();
            SkinElement* e = engine::Instantiate(elementTpl, slot);
            e->GetSceneObject()->SetActive(true);
            e->Init(_skins[static_cast<size_t>(index)], index);
            // The callback may run much later, so it holds a Ref, tests it before use, and has its
            // own copy of the index.
            engine::Ref<SkinsPopup> self(this);
            if (SelectionItem* s = e->Selection())
                s->Selected.AddListener(engine::Delegate<void()>::FromCallable(
                    [self, index] {
                        if (SkinsPopup* popup = self.Get()) popup->ClickToSkinIndex(index);
                    },
                    this));
            _elements.push_back(e);
        }
    }
    if (engine::Pagination* pg = _pagination.Get()) {
        // Clears the dots already there but spares the template, which is copied below; the toggle
        // list is emptied with them.
        for (engine::Transform* t : pg->GetTransform()->Children())
            if (!_pageToggleTemplate || t->GetSceneObject() != _pageToggleTemplate->GetSceneObject())
                engine::Object::Destroy(t->GetSceneObject());
        pg->Toggles().clear();
        if (engine::Toggle* tpl = _pageToggleTemplate.Get()) {
            const float step = 56.0f;
            for (int page = 0; page < PagesCount(); ++page) {
                engine::Toggle* t = engine::Instantiate(tpl, pg->GetTransform());
                t->GetSceneObject()->SetActive(true);
                // Centres the row on its parent: three dots land at -56, 0 and 56, two at -28 and
                // 28.
                if (auto* r = t->GetComponent<engine::UiRect>())
                    r->SetAnchoredPosition(
                        {(static_cast<float>(page) - (PagesCount() - 1) / 2.0f) * step, 0});
                pg->Toggles().emplace_back(t);
            }
        }
    }
    if (engine::ScrollRect* s = _scrollSnap.Get()) {
        // Comes after pages and dots are built, and opens on the page that holds the selected
        // skin.
        s->SetPagination(_pagination.Get());
        s->SetPageImmediately(CurrentPage());
    }
}

void SkinsPopup::OnStart() {
    // The element of the selected skin is the one looked at first.
    for (SkinElement* e : _elements)
        if (e->SkinIndex() == _selectedSkinIndex)
            if (SelectionItem* s = e->Selection()) s->Select();
    // Selecting an element already reaches RefreshAll through ClickToSkinIndex; with no elements,
    // the name, price and button would otherwise stay undrawn.
    if (_elements.empty()) RefreshAll();
}

void SkinsPopup::EachFrame() {
    UpdateArrows();
}

void SkinsPopup::WhenDestroyed() {
    // The gun wears the selected skin again, whatever was looked at.
    if (PlayerSkins* p = PlayerSkins::Instance()) p->UpdateSelected();
}

// Looks at a skin without selecting it in SkinsManager. An index outside the config changes
// nothing. _selected and _selectedSkinIndex are set before RefreshAll, which reads both.
void SkinsPopup::ClickToSkinIndex(int index) {
    SkinsConfig* c = SkinsManager::Config();
    if (!c || index < 0 || index >= c->Count()) return;
    _selectedSkinIndex = index;
    for (SkinElement* e : _elements)
        if (e->SkinIndex() == index) _selected.Reset(e);
    if (PlayerSkins* p = PlayerSkins::Instance()) p->Preview(index);
    RefreshAll();
}

// Selects the skin in view if it is open, else tries to buy it. Pressing on the skin already in
// use just redraws, and a refused purchase shakes the button and returns without redrawing.
void SkinsPopup::BuyButton() {
    const int index = _selectedSkinIndex;
    if (SkinsManager::IsSkinOpen(index)) {
        if (SkinsManager::SelectedSkinIndex() != index) {
            SoundPlayer::PlaySoundFx("Click");
            SkinsManager::SelectSkin(index);
        }
    } else if (SkinsManager::TryBuySkin(index)) {
        Vibration::VibratePeek();
        SoundPlayer::PlaySoundFx("Upgrade_Successful");
    } else {
        engine::UiRect* b = _buyButton.Get();
        ShakeRed(b, b ? b->GetComponent<engine::Image>() : nullptr);
        return;
    }
    RefreshAll();
}

void SkinsPopup::NextPage() {
    if (engine::ScrollRect* s = _scrollSnap.Get()) s->NextPage();
}

void SkinsPopup::PreviousPage() {
    if (engine::ScrollRect* s = _scrollSnap.Get()) s->PreviousPage();
}

void SkinsPopup::UpdateArrows() {
    engine::ScrollRect* s = _scrollSnap.Get();
    const int page = s ? s->CurrentPage() : 0;
    // Called each frame, so it stops here until the page changes. Of 3 pages, page 0 hides the
    // previous button and page 2 the next one, as 2 + 1 < 3 fails.
    if (page == _shownPage) return;
    _shownPage = page;
    if (engine::SceneObject* b = _previousPageButton.Get()) b->SetActive(page > 0);
    if (engine::SceneObject* b = _nextPageButton.Get()) b->SetActive(page + 1 < PagesCount());
}

// Redraws all elements and not just the one touched, because selecting or focusing one skin takes
// the mark or focus off another.
void SkinsPopup::RefreshAll() {
    for (SkinElement* e : _elements) {
        e->Refresh();
        e->SetFocused(e == _selected.Get());
    }
    if (SkinSelectionButtonPresentor* b = _buttonView.Get()) b->UpdateView(_selectedSkinIndex);
    SkinsConfig* c = SkinsManager::Config();
    SkinData* skin = c ? c->GetSkin(_selectedSkinIndex) : nullptr;
    if (engine::Text* t = _nameText.Get()) t->SetText(skin ? skin->Title : std::string());
    if (PricePresentor* p = _pricePresentor.Get()) {
        const bool open = SkinsManager::IsSkinOpen(_selectedSkinIndex);
        // Shown for a skin that exists and is still closed; an open or unknown one hides the
        // price.
        p->SetActive(!open && skin != nullptr);
        if (!open && skin) p->UpdateView(skin->Price());
    }
}

void RegisterSkinsPopupTypes() {
    engine::RegisterType<SkinElement>();
    engine::RegisterType<SkinSelectionButtonPresentor>();
    engine::RegisterType<SkinsPopup>();
}

}  // namespace game
