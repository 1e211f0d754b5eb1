// InputField: a one-line text the player types into. A tap gives it the keyboard focus (and opens the
// on-screen keyboard on phones); every edit reports the new text; Enter or a tap elsewhere ends the edit.
#pragma once

#include <string>

#include "engine/core/CallbackList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };
    SS_CLASS(InputField, Selectable)
    SS_FIELDS(_textComponent, _placeholder, _text, _characterLimit, _contentType, _onValueChanged, _onEndEdit)
    SS_METHODS(SetText)

    const std::string& GetText() const { return _text; }
    // Replaces the text (filtered and cut to the limit) and reports the change.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int n) { _characterLimit = n; }
    ContentType GetContentType() const { return _contentType; }
    void SetContentType(ContentType c) { _contentType = c; }
    void SetTextComponent(Text* t) {
        _textComponent.Reset(t);
        Refresh();
    }
    void SetPlaceholder(Graphic* g) {
        _placeholder.Reset(g);
        Refresh();
    }
    bool IsFocused() const { return _focused; }
    CallbackList<std::string>& OnValueChanged() { return _onValueChanged; }
    CallbackList<std::string>& OnEndEdit() { return _onEndEdit; }

    // Typing (the event system forwards the keyboard here while focused).
    void OnTextInput(const std::string& utf8) override;
    void OnKey(Key key) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnPointerClick(const PointerEventData&) override;

    void WhenEnabled() override;
    void WhenDisabled() override;
    void EachFrame() override;

  private:
    std::string Filter(const std::string& in) const;
    void Refresh();
    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;
    std::string _text;
    int _characterLimit = 0;  // 0: no limit (in characters, not bytes)
    ContentType _contentType = ContentType::Standard;
    CallbackList<std::string> _onValueChanged;
    CallbackList<std::string> _onEndEdit;
    bool _focused = false;
    double _focusTime = 0;
};

}  // namespace engine

SS_ENUM_NAMES(engine::InputField::ContentType, Standard, IntegerNumber, DecimalNumber, Alphanumeric)
