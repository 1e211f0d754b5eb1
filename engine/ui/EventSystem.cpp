/*
 * Turns one pointer sample per call into enter, exit, press, drag and click calls on scene
 * components. Process first finds the front-most hit and updates hover, then handles the press or
 * the drag, and last the release. The object chosen at the press is remembered in Ref members
 * until the release, so a handler that destroys it is noticed by the null checks in later steps.
 * Keyboard focus follows presses, and text and keys go to the selected object or are dropped when
 * there is none.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/ScratchList.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool internal::HandlerUsable(Component* c) {
    if (!c || c->IsDestroyRequested()) return false;
    SceneObject* go = c->GetSceneObject();
    if (!go || go->IsDestroyRequested() || !go->ActiveInHierarchy()) return false;
    // Only a Behaviour has an enabled flag; other components are usable whenever their object is
    // active.
    if (auto* b = dynamic_cast<Behaviour*>(c)) return b->Enabled();
    return true;
}

EventSystem& EventSystem::Current() {
    static EventSystem es;
    return es;
}

// Drops the state silently: no exit, up, end-drag or deselect call is sent. The drag threshold and
// the last position are kept.
void EventSystem::Reset() {
    _targets.clear();
    _hoverChain.clear();
    _hovered = _press = _clickCandidate = _drag = _selected = nullptr;
    _pressing = _dragging = _eligibleForClick = _overUi = false;
    _data = {};
}

void EventSystem::RaycastAll(Vector2 p, std::vector<SceneObject*>& out) const {
    // Targets are stored back to front, so walking them in reverse puts the front-most hit first,
    // which Raycast relies on.
    for (auto it = _targets.rbegin(); it != _targets.rend(); ++it) {
        Graphic* g = it->graphic.Get();
        if (!g || !g->IsActiveAndEnabled() || !g->RaycastTarget()) continue;
        if (it->clipped && !it->clip.Contains(p)) continue;
        UiRect* rt = g->GetUiRect();
        if (!rt) continue;
        if (!g->HitTestLocal(rt->WorldToLocal(p))) continue;
        out.push_back(g->GetSceneObject());
    }
}

SceneObject* EventSystem::Raycast(Vector2 p) const {
    ScratchList<SceneObject*> hits;
    RaycastAll(p, *hits);
    return hits->empty() ? nullptr : hits->front();
}

// Hover covers the hit and all its ancestors. Moving from one child to a sibling exits the first
// child and enters the second, while their shared parent gets neither call.
void EventSystem::UpdateHover(SceneObject* hit, const PointerEventData& data) {
    ScratchList<SceneObject*> chainList, oldList;
    std::vector<SceneObject*>& chain = *chainList;
    for (SceneObject* g = hit; g; g = g->Parent()) chain.push_back(g);
    auto inChain = [](const std::vector<SceneObject*>& c, SceneObject* g) {
        return std::find(c.begin(), c.end(), g) != c.end();
    };
    std::vector<SceneObject*>& old = *oldList;
    for (const Ref<SceneObject>& r : _hoverChain)
        if (SceneObject* g = r.Get()) old.push_back(g);
    for (SceneObject* g : old)
        if (!inChain(chain, g))
            Send<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    // The chain runs from the hit to the root, so the reverse walk enters parents before children;
    // exits above run child first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!inChain(old, *it))
            Send<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    _hoverChain.assign(chain.begin(), chain.end());
    _hovered = hit;
}

void EventSystem::Process(const PointerSample& s) {
    _data.delta = s.position - _lastPosition;
    _data.position = s.position;
    _lastPosition = s.position;
    SceneObject* hit = Raycast(s.position);
    _overUi = hit != nullptr;
    // Hover comes before the press, so an element touched and pressed in the same sample gets its
    // enter call before its down call.
    UpdateHover(hit, _data);

    if (s.down) {
        _pressing = true;
        _dragging = false;
        _data.pressPosition = s.position;
        _data.dragging = false;
        // Movement made before the press is not part of a drag, so an immediate drag starts with a
        // zero delta.
        _data.delta = {0, 0};
        SceneObject* downGo = FindHandler<IPointerDownHandler>(hit);
        SceneObject* clickGo = FindHandler<IPointerClickHandler>(hit);
        _press = downGo ? downGo : clickGo;
        _clickCandidate = clickGo;
        _eligibleForClick = true;
        SceneObject* dragGo = FindHandler<IDragHandler>(hit);
        _drag = dragGo;
        // Pressing the selected object or something below it keeps the focus. Any other press
        // moves it to the nearest select handler, or clears it when there is none.
        if (hit != _selected.Get() &&
            !(hit && _selected && hit->GetTransform()->IsChildOf(_selected->GetTransform())))
            SetSelected(FindHandler<ISelectHandler>(hit));
        if (downGo)
            Send<IPointerDownHandler>(downGo, [&](IPointerDownHandler& h) { h.OnPointerDown(_data); });
        if (dragGo) {
            bool immediate = false;
            Send<IDragHandler>(dragGo,
                               [&](IDragHandler& h) { immediate = immediate || h.DragsImmediately(); });
            if (immediate) {
                _dragging = _data.dragging = true;
                Send<IBeginDragHandler>(dragGo, [&](IBeginDragHandler& h) { h.OnBeginDrag(_data); });
                Send<IDragHandler>(dragGo, [&](IDragHandler& h) { h.OnDrag(_data); });
            }
        }
    } else if (_pressing && s.held) {
        SceneObject* dragGo = _drag.Get();
        // Measured from the press position, not per frame, so slow movement adds up: an offset of
        // (6, 8) has length 10 and meets the default threshold.
        if (dragGo && !_dragging && glm::length(s.position - _data.pressPosition) >= _dragThreshold) {
            _dragging = _data.dragging = true;
            Send<IBeginDragHandler>(dragGo, [&](IBeginDragHandler& h) { h.OnBeginDrag(_data); });
            // A drag taken by another element (a scroll view under a button) cancels the press.
            if (_press.Get() != dragGo) {
                if (SceneObject* p = _press.Get())
                    Send<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(_data); });
                // Cleared so that the release step below does not send this object a second up
                // call.
                _press = nullptr;
                _eligibleForClick = false;
            }
        }
        if (_dragging && dragGo && _data.delta != Vector2(0, 0))
            Send<IDragHandler>(dragGo, [&](IDragHandler& h) { h.OnDrag(_data); });
    }

    // Kept apart from the branches above so that a press and release in one sample still complete.
    // A sample that is no longer held also ends the press, even without its up flag.
    if (_pressing && (s.up || !s.held)) {
        if (SceneObject* p = _press.Get())
            Send<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(_data); });
        SceneObject* clickNow = FindHandler<IPointerClickHandler>(hit);
        // The handler is looked up again under the release point, so sliding off the pressed
        // element gives no click. A drag handled by the pressed object itself leaves the click
        // possible.
        if (_eligibleForClick && clickNow && clickNow == _clickCandidate.Get()) {
            _data.clickCount = 1;
            Send<IPointerClickHandler>(clickNow, [&](IPointerClickHandler& h) { h.OnPointerClick(_data); });
        }
        if (_dragging)
            if (SceneObject* d = _drag.Get())
                Send<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(_data); });
        // Reset after the calls, so Pressed() still answers inside the up, click and end-drag
        // handlers.
        _pressing = _dragging = _eligibleForClick = false;
        _data.dragging = false;
        _press = _clickCandidate = _drag = nullptr;
    }
}

void EventSystem::SetSelected(SceneObject* go) {
    if (go == _selected.Get()) return;
    if (SceneObject* old = _selected.Get())
        Send<ISelectHandler>(old, [](ISelectHandler& h) { h.OnDeselect(); });
    // Changed between the two calls: OnDeselect still sees the old selection, OnSelect already
    // sees the new one.
    _selected = go;
    if (go) Send<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::SubmitText(const std::string& utf8) {
    if (SceneObject* g = _selected.Get())
        Send<ISelectHandler>(g, [&](ISelectHandler& h) { h.OnTextInput(utf8); });
}

void EventSystem::SubmitKey(ISelectHandler::Key key) {
    if (SceneObject* g = _selected.Get()) Send<ISelectHandler>(g, [&](ISelectHandler& h) { h.OnKey(key); });
}

}  // namespace engine
