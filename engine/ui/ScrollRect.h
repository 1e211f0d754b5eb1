// ScrollRect: a horizontal paging view. The _content holds one page per active child, each as wide as
// the _viewport; dragging moves the content (with resistance past the first and last page), letting
// go settles on the nearest page, or on the next one after a flick. Pagination: a row of toggles
// that shows the current page and jumps to a page when one is tapped.
#pragma once

#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Toggle.h"

namespace engine {

class Pagination;

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  public:
    SS_CLASS(ScrollRect, Behaviour)
    SS_FIELDS(_content, _viewport, _snapDuration, _flickSpeed, _pagination, _onPageChanged)
    SS_METHODS(GoToPage, NextPage, PreviousPage)

    UiRect* Content() const { return _content.Get(); }
    void SetContent(UiRect* c) { _content.Reset(c); }
    UiRect* Viewport() const;
    void SetViewport(UiRect* v) { _viewport.Reset(v); }
    void SetPagination(Pagination* p);
    Pagination* GetPagination() const { return _pagination.Get(); }

    int PageCount() const;
    int CurrentPage() const { return _page; }
    void GoToPage(int page);  // settles there over _snapDuration
    void SetPageImmediately(int page);
    void NextPage() { GoToPage(_page + 1); }
    void PreviousPage() { GoToPage(_page - 1); }
    bool IsSettling() const { return _settling; }
    CallbackList<int>& OnPageChanged() { return _onPageChanged; }

    void AtFirstFrame() override;
    void EachFrame() override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

  private:
    float PageWidth() const;
    float PageOffset(int page) const { return _origin - static_cast<float>(page) * PageWidth(); }
    void SetContentX(float x);
    float ContentX() const;
    void ChangePage(int page);

    Ref<UiRect> _content;
    Ref<UiRect> _viewport;
    float _snapDuration = 0.25f;
    float _flickSpeed = 600.0f;  // viewport units per second that count as a flick
    Ref<Pagination> _pagination;
    CallbackList<int> _onPageChanged;

    int _page = 0;
    float _origin = 0;
    bool _originSet = false;
    bool _dragging = false, _settling = false;
    float _dragStartX = 0, _dragStartPointer = 0;
    float _settleFrom = 0, _settleTo = 0, _settleTime = 0;
    float _velocity = 0;
    float _lastX = 0;
};

class Pagination : public Behaviour {
  public:
    SS_CLASS(Pagination, Behaviour)
    SS_FIELDS(_scrollRect, _toggles)

    void SetScrollRect(ScrollRect* s) { _scrollRect.Reset(s); }
    // The page dots; empty in the asset means the toggles among the children.
    std::vector<Ref<Toggle>>& Toggles() { return _toggles; }
    void ShowPage(int page);

    void AtFirstFrame() override;
    void WhenDestroyed() override;

  private:
    Ref<ScrollRect> _scrollRect;
    std::vector<Ref<Toggle>> _toggles;
    std::vector<Delegate<void(bool)>> _listeners;
};

}  // namespace engine
