// Button: runs its click reactions when pressed and released on it while interactable.
#pragma once

#include "engine/core/CallbackList.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
  public:
    SS_CLASS(Button, Selectable)
    SS_FIELDS(_onClick)
    SS_METHODS(Press)

    CallbackList<>& OnClick() { return _onClick; }
    // What a click does (also callable from reaction lists and tools).
    void Press();

    void OnPointerClick(const PointerEventData&) override;

  private:
    CallbackList<> _onClick;
};

}  // namespace engine
