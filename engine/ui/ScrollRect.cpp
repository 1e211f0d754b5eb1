/*
 * Scrolls a row of pages by moving the content's anchored x, where page p rests at _origin minus p
 * page widths. A drag moves the content directly; its end picks a target page and calls GoToPage,
 * after which EachFrame eases the content there. Page changes pass through ChangePage, which
 * updates the dots and invokes the callback. The dots call GoToPage in turn when switched on.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

UiRect* ScrollRect::Viewport() const {
    if (UiRect* v = _viewport.Get()) return v;
    return GetComponent<UiRect>();
}

void ScrollRect::SetPagination(Pagination* p) {
    _pagination.Reset(p);
    if (p) {
        p->SetScrollRect(this);
        p->ShowPage(_page);
    }
}

int ScrollRect::PageCount() const {
    UiRect* c = _content.Get();
    if (!c) return 0;
    int n = 0;
    // Inactive children take no page, so hiding one lowers the count and the last reachable page.
    for (Transform* ch : c->GetTransform()->Children())
        if (ch->GetSceneObject()->ActiveSelf()) ++n;
    return n;
}

float ScrollRect::PageWidth() const {
    UiRect* v = Viewport();
    return v ? v->Size().x : 0.0f;
}

float ScrollRect::ContentX() const {
    UiRect* c = _content.Get();
    return c ? c->AnchoredPosition().x : 0.0f;
}

void ScrollRect::SetContentX(float x) {
    if (UiRect* c = _content.Get()) {
        Vector2 p = c->AnchoredPosition();
        c->SetAnchoredPosition({x, p.y});
    }
}

void ScrollRect::AtFirstFrame() {
    // The resting x of page 0 is read once, before anything here moves the content; read later, it
    // would include the scroll and shift every page.
    if (!_originSet) {
        _origin = ContentX();
        _originSet = true;
    }
    SetPageImmediately(_page);
}

void ScrollRect::ChangePage(int page) {
    if (page == _page) return;
    // Stored before the callback, so a listener that asks for CurrentPage gets the new page. With
    // GoToPage this happens as the settling starts, not when it arrives.
    _page = page;
    if (Pagination* p = _pagination.Get()) p->ShowPage(page);
    _onPageChanged.Invoke(page);
}

void ScrollRect::SetPageImmediately(int page) {
    if (!_originSet) {
        _origin = ContentX();
        _originSet = true;
    }
    int n = PageCount();
    page = n > 0 ? std::clamp(page, 0, n - 1) : 0;
    _settling = false;
    SetContentX(PageOffset(page));
    // ChangePage returns early when the page is unchanged, so the dots are refreshed here as well.
    if (Pagination* p = _pagination.Get()) p->ShowPage(page);
    ChangePage(page);
}

void ScrollRect::GoToPage(int page) {
    if (!_originSet) {
        _origin = ContentX();
        _originSet = true;
    }
    int n = PageCount();
    page = n > 0 ? std::clamp(page, 0, n - 1) : 0;
    // Starts from wherever the content is now, so a new target during a settle continues without a
    // jump.
    _settleFrom = ContentX();
    _settleTo = PageOffset(page);
    _settleTime = 0;
    _settling = _snapDuration > 0 && _settleFrom != _settleTo;
    if (!_settling) SetContentX(_settleTo);
    ChangePage(page);
}

void ScrollRect::EachFrame() {
    if (_dragging) {
        // Sampled every frame, so a finger that stopped before letting go is no flick.
        float dt = std::max(Time::UnscaledDeltaTime(), 1e-4f);
        float x = ContentX();
        // Averages half old and half new speed: a finger that stops after 1200 units per second
        // leaves 600 after one still frame and 300 after two.
        _velocity = Mathf::Lerp(_velocity, (x - _lastX) / dt, 0.5f);
        _lastX = x;
        return;
    }
    if (!_settling) return;
    _settleTime += Time::UnscaledDeltaTime();
    float t = _snapDuration > 0 ? std::min(1.0f, _settleTime / _snapDuration) : 1.0f;
    float eased = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);  // out-cubic: quick, then soft
    SetContentX(_settleFrom + (_settleTo - _settleFrom) * eased);
    if (t >= 1.0f) _settling = false;
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!_originSet) {
        _origin = ContentX();
        _originSet = true;
    }
    UiRect* v = Viewport();
    if (!v || !_content) return;
    _dragging = true;
    _settling = false;
    _dragStartX = ContentX();
    // From the press, so the content stays under the finger across the drag threshold.
    _dragStartPointer = v->WorldToLocal(e.pressPosition).x;
    _lastX = _dragStartX;
    _velocity = 0;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    UiRect* v = Viewport();
    if (!_dragging || !v) return;
    float pointer = v->WorldToLocal(e.position).x;
    float x = _dragStartX + (pointer - _dragStartPointer);
    // Resistance past the ends, so the edge is felt but never left far behind.
    float first = PageOffset(0), last = PageOffset(std::max(0, PageCount() - 1));
    // Only 35% of the excess counts: 100 units past the first page moves the content 35.
    if (x > first) x = first + (x - first) * 0.35f;
    if (x < last) x = last + (x - last) * 0.35f;
    SetContentX(x);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    if (!_dragging) return;
    _dragging = false;
    float w = PageWidth();
    int n = PageCount();
    if (w <= 0 || n == 0) return;
    float pos = (_origin - ContentX()) / w;  // pages scrolled, fractional
    int target = static_cast<int>(std::lround(pos));
    // A flick goes to the neighbour in its direction, however short the drag: moving left at
    // position 0.2 gives page 1, moving right at 0.8 gives page 0. Slower releases round to the
    // nearest page.
    if (std::fabs(_velocity) > _flickSpeed)
        target = _velocity < 0 ? static_cast<int>(std::floor(pos)) + 1 : static_cast<int>(std::ceil(pos)) - 1;
    // One drag turns at most one page from the current one: released at 1.7 from page 0, it
    // settles on page 1.
    target = std::clamp(target, std::max(0, _page - 1), std::min(n - 1, _page + 1));
    GoToPage(target);
}

// Pagination --------------------------------------------------------------------------------------
void Pagination::AtFirstFrame() {
    if (_toggles.empty()) {
        std::vector<Toggle*> found;
        GetComponentsInChildren(found, true);
        for (Toggle* t : found) _toggles.emplace_back(t);
    }
    for (size_t i = 0; i < _toggles.size(); ++i) {
        Toggle* t = _toggles[i].Get();
        if (!t) continue;
        int page = static_cast<int>(i);
        Ref<Pagination> self(this);
        auto d = Delegate<void(bool)>::FromCallable(
            [self, page](bool on) {
                // Switching off is ignored; only the toggle that comes on asks for a page.
                if (!on || !self) return;
                if (ScrollRect* s = self->_scrollRect.Get()) s->GoToPage(page);
            },
            this);
        t->OnValueChanged().AddListener(d);
        _listeners.push_back(d);
    }
    // ShowPage may have run while the toggle list was still empty, so the current page is shown
    // again now.
    if (ScrollRect* s = _scrollRect.Get()) ShowPage(s->CurrentPage());
}

void Pagination::WhenDestroyed() {
    for (size_t i = 0; i < _toggles.size() && i < _listeners.size(); ++i)
        if (Toggle* t = _toggles[i].Get()) t->OnValueChanged().RemoveListener(_listeners[i]);
    _listeners.clear();
}

// Sets the toggles without notifying, otherwise each update would call back into GoToPage.
void Pagination::ShowPage(int page) {
    for (size_t i = 0; i < _toggles.size(); ++i)
        if (Toggle* t = _toggles[i].Get()) t->SetIsOnWithoutNotify(static_cast<int>(i) == page);
}

}  // namespace engine
