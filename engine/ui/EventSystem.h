// EventSystem: routes the primary pointer to interface elements, front to back.
//
// Index
//   PointerEventData       position, movement, press position, drag state of the pointer
//   I*Handler              interfaces a component implements to receive pointer events
//   PointerSample          one frame of pointer input (position in window pixels, origin bottom-left)
//   EventSystem::Process   runs enter / exit, down, up, click and drag for one frame
//   EventSystem::Raycast   the front-most element under a point (what a tap there would hit)
//   IsPointerOverUi        whether the pointer is over an element that takes it (game input skips it)
//   Selected               the element with keyboard focus (an input field); SubmitText feeds it
//
// Routing: the hit is the front-most graphic under the pointer that is a pointer target, inside its
// masks, and not under a transparency group that lets the pointer through. Each event goes to the
// nearest object from the hit upwards that has a handler for it. A click needs the press and the
// release on the same handler; a drag that starts on another handler (a scroll view under a button)
// cancels the press. Destroyed or disabled handlers are skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class Graphic;

struct PointerEventData {
    Vector2 position{0};
    Vector2 delta{0};
    Vector2 pressPosition{0};
    bool dragging = false;
    int clickCount = 0;
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData&) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData&) = 0;
};
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData&) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData&) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData&) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData&) = 0;
    // True: drag events start with the press, without the movement threshold (joysticks, sliders).
    virtual bool DragsImmediately() const { return false; }
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData&) = 0;
};
// Elements with keyboard focus (input fields).
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
    virtual void OnTextInput(const std::string& utf8) { (void)utf8; }
    enum class Key { Backspace, Enter, Escape };
    virtual void OnKey(Key key) { (void)key; }
};

struct PointerSample {
    Vector2 position{0};
    bool down = false;  // pressed this frame
    bool held = false;  // pressed now
    bool up = false;    // released this frame
};

struct RaycastTarget {
    Ref<Graphic> graphic;
    bool clipped = false;
    Rect clip{};  // window pixels
};

class EventSystem {
  public:
    static EventSystem& Current();

    // The pointer targets of the frame, back to front (the UI system fills it while drawing).
    void SetTargets(std::vector<RaycastTarget> targets) { _targets = std::move(targets); }
    std::vector<RaycastTarget>& Targets() { return _targets; }

    void Process(const PointerSample& sample);
    SceneObject* Raycast(Vector2 position) const;
    void RaycastAll(Vector2 position, std::vector<SceneObject*>& out) const;  // front to back
    bool IsPointerOverUi() const { return _overUi; }

    SceneObject* Hovered() const { return _hovered.Get(); }
    SceneObject* Pressed() const { return _press.Get(); }
    SceneObject* Selected() const { return _selected.Get(); }
    void SetSelected(SceneObject* go);
    void SubmitText(const std::string& utf8);
    void SubmitKey(ISelectHandler::Key key);

    // Pixels the pointer must move before a drag starts.
    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float px) { _dragThreshold = px; }

    // Forgets every pointer state (scene loads, tests).
    void Reset();

    // The nearest object from `go` upwards with an enabled handler of type H, or null.
    template <class H>
    static SceneObject* FindHandler(SceneObject* go);
    template <class H, class F>
    static void Send(SceneObject* go, F&& f);

  private:
    void UpdateHover(SceneObject* hit, const PointerEventData& data);
    std::vector<RaycastTarget> _targets;
    std::vector<Ref<SceneObject>> _hoverChain;
    Ref<SceneObject> _hovered, _press, _clickCandidate, _drag, _selected;
    PointerEventData _data;
    bool _pressing = false, _dragging = false, _eligibleForClick = false, _overUi = false;
    float _dragThreshold = 10.0f;
    Vector2 _lastPosition{0};
};

namespace internal {
bool HandlerUsable(Component* c);
}

template <class H>
SceneObject* EventSystem::FindHandler(SceneObject* go) {
    for (SceneObject* g = go; g; g = g->Parent())
        for (Component* c : g->Components())
            if (dynamic_cast<H*>(c) && internal::HandlerUsable(c)) return g;
    return nullptr;
}

template <class H, class F>
void EventSystem::Send(SceneObject* go, F&& f) {
    if (!go) return;
    // Copy: a handler may add or remove components or destroy the object.
    ScratchList<Ref<Component>> comps(go->Components().begin(), go->Components().end());
    for (const Ref<Component>& r : comps) {
        Component* c = r.Get();
        if (!c) continue;
        if (H* h = dynamic_cast<H*>(c); h && internal::HandlerUsable(c)) f(*h);
    }
}

}  // namespace engine
