/*
 * Keeps a line of text that contains just what the content type and character limit allow, and
 * shows it through a text component and a placeholder. Typed text and Backspace both build a whole
 * new string and hand it to SetText, which filters it, stores it, redraws and reports a change.
 * Selection drives the focus: OnSelect starts the edit and OnDeselect ends it, so code that wants
 * to stop editing clears the selection instead of touching _focused.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/TextLayout.h"

namespace engine {

namespace {
// Encodes one code point in one to four bytes, the lead byte carrying the top bits and each later
// byte six more: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
bool IsAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
}  // namespace

std::string InputField::Filter(const std::string& in) const {
    std::u32string cps = DecodeUtf8(in);
    std::string out;
    size_t count = 0;
    bool hasDot = false;
    for (size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        if (c < 0x20 || c == 0x7F) continue;  // control characters (a one-line field)
        bool ok = true;
        switch (_contentType) {
            case ContentType::Standard:
                break;
            case ContentType::IntegerNumber:
                // count holds the characters kept so far, so a minus is accepted after dropped
                // ones: " -5" gives "-5", while "5-" gives "5".
                ok = IsAsciiDigit(c) || (c == U'-' && count == 0);
                break;
            case ContentType::DecimalNumber:
                ok = IsAsciiDigit(c) || (c == U'-' && count == 0) || (c == U'.' && !hasDot);
                if (c == U'.') hasDot = true;
                break;
            case ContentType::Alphanumeric:
                ok = IsAsciiDigit(c) || IsAsciiLetter(c);
                break;
        }
        if (!ok) continue;
        if (_characterLimit > 0 && count >= static_cast<size_t>(_characterLimit)) break;
        AppendUtf8(out, c);
        ++count;
    }
    return out;
}

void InputField::SetTextWithoutNotify(std::string t) {
    _text = Filter(t);
    Refresh();
}

void InputField::SetText(std::string t) {
    std::string filtered = Filter(t);
    // Compares after filtering, so typing a rejected character neither redraws nor invokes the
    // callback.
    if (filtered == _text) return;
    _text = std::move(filtered);
    Refresh();
    _onValueChanged.Invoke(_text);
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!_focused || !IsInteractable()) return;
    // Typing appends at the end, and the whole text is filtered again so that the sign, dot and
    // limit rules see what is already there.
    SetText(_text + utf8);
}

void InputField::OnKey(Key key) {
    if (!_focused) return;
    if (key == Key::Backspace) {
        // Works on code points, because dropping one byte could cut a multi-byte character in
        // half.
        std::u32string cps = DecodeUtf8(_text);
        if (cps.empty()) return;
        cps.pop_back();
        std::string s;
        for (char32_t c : cps) AppendUtf8(s, c);
        SetText(s);
    } else {
        EventSystem::Current().SetSelected(nullptr);  // ends the edit through OnDeselect
    }
}

void InputField::OnSelect() {
    if (!IsInteractable()) return;
    _focused = true;
    _focusTime = Time::UnscaledTime();
    SDL_StartTextInput();
    Refresh();
}

void InputField::OnDeselect() {
    // A field that was selected while not interactable never began an edit, so it reports no end.
    if (!_focused) return;
    _focused = false;
    SDL_StopTextInput();
    Refresh();
    _onEndEdit.Invoke(_text);
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) EventSystem::Current().SetSelected(GetSceneObject());
}

void InputField::WhenEnabled() {
    Selectable::WhenEnabled();
    // Changing the limit or content type leaves the stored text as it is; enabling brings it into
    // line, without a change callback.
    _text = Filter(_text);
    Refresh();
}

void InputField::WhenDisabled() {
    // Clears the selection only if it is still this field's, so another control keeps its own.
    if (_focused && EventSystem::Current().Selected() == GetSceneObject())
        EventSystem::Current().SetSelected(nullptr);
    Selectable::WhenDisabled();
}

void InputField::EachFrame() {
    Selectable::EachFrame();
    if (_focused) Refresh();
}

void InputField::Refresh() {
    if (Text* t = _textComponent.Get()) {
        // The caret goes into a copy and never reaches _text or the callbacks. It shows for the
        // first half of each 1.06 s: visible at 0.2 s, hidden at 0.8 s.
        std::string shown = _text;
        // A blinking caret while focused.
        if (_focused && std::fmod(Time::UnscaledTime() - _focusTime, 1.06) < 0.53) shown += "|";
        t->SetText(shown);
    }
    if (Graphic* p = _placeholder.Get())
        p->SetTint(_text.empty() && !_focused ? Color::White() : Color::Clear());
}

}  // namespace engine
