// FallingText: the floating text template a FallingCounter spawns: a label and an animator that plays
// its fade state.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"

namespace game {

class FallingText : public engine::Behaviour {
  public:
    SS_CLASS(FallingText, engine::Behaviour)
    SS_FIELDS(_text, _animator, _stateName)

    void Setup(const std::string& text, engine::Color color) {
        if (engine::Text* t = _text.Get()) {
            t->SetText(text);
            t->SetColor(color);
        }
    }
    void Play() {
        if (engine::Animator* a = _animator.Get()) a->Play(_stateName, 0, 0.0f);
    }
    engine::Text* Label() const { return _text.Get(); }
    void SetLabel(engine::Text* t) { _text.Reset(t); }
    void SetAnimator(engine::Animator* a) { _animator.Reset(a); }
    const std::string& StateName() const { return _stateName; }

  private:
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::Animator> _animator;
    std::string _stateName = "text_fade";
};

}  // namespace game
