// KeyCode: the keys (and mouse buttons) the game can ask about, by their place on the keyboard.
// Keys are matched by physical position (SDL scancodes), so "Q" is the same key on a Russian layout.
// The names are the texts used in assets ("Space", "LeftArrow", "Mouse0", ...).
//
// Index
//   KeyCode                 the enumeration (values 0..Count-1, in the order of the names)
//   KeyCodeFromScancode     SDL scancode -> KeyCode (None for keys the game does not know)
//   ScancodeFromKeyCode     KeyCode -> SDL scancode (SDL_SCANCODE_UNKNOWN for mouse buttons)
//   KeyCodeFromName         "Space" -> KeyCode::Space
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

// Keep the order in step with the names in EnumTraits<KeyCode> below.
// clang-format off
enum class KeyCode : int {
    None,
    Backspace, Tab, Return, Escape, Space, Delete, Insert, Home, End, PageUp, PageDown,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    UpArrow, DownArrow, RightArrow, LeftArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    BackQuote, Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period, Slash,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadEnter, KeypadPlus, KeypadMinus,
    Pause,
    Mouse0, Mouse1, Mouse2,  // primary pointer (left button or the first finger), right, middle
    Count
};
// clang-format on

// SDL scancode -> key; the phone's Back key reads as Escape. Unknown keys give None.
KeyCode KeyCodeFromScancode(SDL_Scancode scancode);
SDL_Scancode ScancodeFromKeyCode(KeyCode key);
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
inline bool IsMouseKey(KeyCode k) {
    return k == KeyCode::Mouse0 || k == KeyCode::Mouse1 || k == KeyCode::Mouse2;
}

}  // namespace engine

// Written out by hand: the list is longer than the reflection macro takes.
template <>
struct engine::EnumTraits<engine::KeyCode> {
    static constexpr bool defined = true;
    static const char* Name() { return "KeyCode"; }
    static std::vector<const char*> Names() {
        // clang-format off
        return {"None",
                "Backspace", "Tab", "Return", "Escape", "Space", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
                "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
                "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
                "U", "V", "W", "X", "Y", "Z",
                "UpArrow", "DownArrow", "RightArrow", "LeftArrow",
                "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
                "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
                "BackQuote", "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote",
                "Comma", "Period", "Slash",
                "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8",
                "Keypad9",
                "KeypadEnter", "KeypadPlus", "KeypadMinus",
                "Pause",
                "Mouse0", "Mouse1", "Mouse2"};
        // clang-format on
    }
};
