/*
 * Translates between the engine's KeyCode values and SDL scancodes, and finds a KeyCode by name.
 * One list of pairs is expanded on first use into two arrays, one for each direction, so a lookup
 * is a range check and an index. The arrays do not change after that. Name lookup does not use
 * them; it goes through the enum reflection set up in the header.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace engine {
namespace {

struct KeyPair {
    KeyCode key;
    SDL_Scancode scancode;
};

// The single source for both directions, so a new key needs one line here. Order does not matter,
// but each key and each scancode should appear once, because a later duplicate would overwrite the
// earlier entry. None and the mouse buttons have no line, as no scancode stands for them.
constexpr KeyPair kPairs[] = {
    {KeyCode::Backspace, SDL_SCANCODE_BACKSPACE},
    {KeyCode::Tab, SDL_SCANCODE_TAB},
    {KeyCode::Return, SDL_SCANCODE_RETURN},
    {KeyCode::Escape, SDL_SCANCODE_ESCAPE},
    {KeyCode::Space, SDL_SCANCODE_SPACE},
    {KeyCode::Delete, SDL_SCANCODE_DELETE},
    {KeyCode::Insert, SDL_SCANCODE_INSERT},
    {KeyCode::Home, SDL_SCANCODE_HOME},
    {KeyCode::End, SDL_SCANCODE_END},
    {KeyCode::PageUp, SDL_SCANCODE_PAGEUP},
    {KeyCode::PageDown, SDL_SCANCODE_PAGEDOWN},
    {KeyCode::Alpha0, SDL_SCANCODE_0},
    {KeyCode::Alpha1, SDL_SCANCODE_1},
    {KeyCode::Alpha2, SDL_SCANCODE_2},
    {KeyCode::Alpha3, SDL_SCANCODE_3},
    {KeyCode::Alpha4, SDL_SCANCODE_4},
    {KeyCode::Alpha5, SDL_SCANCODE_5},
    {KeyCode::Alpha6, SDL_SCANCODE_6},
    {KeyCode::Alpha7, SDL_SCANCODE_7},
    {KeyCode::Alpha8, SDL_SCANCODE_8},
    {KeyCode::Alpha9, SDL_SCANCODE_9},
    {KeyCode::A, SDL_SCANCODE_A},
    {KeyCode::B, SDL_SCANCODE_B},
    {KeyCode::C, SDL_SCANCODE_C},
    {KeyCode::D, SDL_SCANCODE_D},
    {KeyCode::E, SDL_SCANCODE_E},
    {KeyCode::F, SDL_SCANCODE_F},
    {KeyCode::G, SDL_SCANCODE_G},
    {KeyCode::H, SDL_SCANCODE_H},
    {KeyCode::I, SDL_SCANCODE_I},
    {KeyCode::J, SDL_SCANCODE_J},
    {KeyCode::K, SDL_SCANCODE_K},
    {KeyCode::L, SDL_SCANCODE_L},
    {KeyCode::M, SDL_SCANCODE_M},
    {KeyCode::N, SDL_SCANCODE_N},
    {KeyCode::O, SDL_SCANCODE_O},
    {KeyCode::P, SDL_SCANCODE_P},
    {KeyCode::Q, SDL_SCANCODE_Q},
    {KeyCode::R, SDL_SCANCODE_R},
    {KeyCode::S, SDL_SCANCODE_S},
    {KeyCode::T, SDL_SCANCODE_T},
    {KeyCode::U, SDL_SCANCODE_U},
    {KeyCode::V, SDL_SCANCODE_V},
    {KeyCode::W, SDL_SCANCODE_W},
    {KeyCode::X, SDL_SCANCODE_X},
    {KeyCode::Y, SDL_SCANCODE_Y},
    {KeyCode::Z, SDL_SCANCODE_Z},
    {KeyCode::UpArrow, SDL_SCANCODE_UP},
    {KeyCode::DownArrow, SDL_SCANCODE_DOWN},
    {KeyCode::RightArrow, SDL_SCANCODE_RIGHT},
    {KeyCode::LeftArrow, SDL_SCANCODE_LEFT},
    {KeyCode::F1, SDL_SCANCODE_F1},
    {KeyCode::F2, SDL_SCANCODE_F2},
    {KeyCode::F3, SDL_SCANCODE_F3},
    {KeyCode::F4, SDL_SCANCODE_F4},
    {KeyCode::F5, SDL_SCANCODE_F5},
    {KeyCode::F6, SDL_SCANCODE_F6},
    {KeyCode::F7, SDL_SCANCODE_F7},
    {KeyCode::F8, SDL_SCANCODE_F8},
    {KeyCode::F9, SDL_SCANCODE_F9},
    {KeyCode::F10, SDL_SCANCODE_F10},
    {KeyCode::F11, SDL_SCANCODE_F11},
    {KeyCode::F12, SDL_SCANCODE_F12},
    {KeyCode::LeftShift, SDL_SCANCODE_LSHIFT},
    {KeyCode::RightShift, SDL_SCANCODE_RSHIFT},
    {KeyCode::LeftControl, SDL_SCANCODE_LCTRL},
    {KeyCode::RightControl, SDL_SCANCODE_RCTRL},
    {KeyCode::LeftAlt, SDL_SCANCODE_LALT},
    {KeyCode::RightAlt, SDL_SCANCODE_RALT},
    {KeyCode::BackQuote, SDL_SCANCODE_GRAVE},
    {KeyCode::Minus, SDL_SCANCODE_MINUS},
    {KeyCode::Equals, SDL_SCANCODE_EQUALS},
    {KeyCode::LeftBracket, SDL_SCANCODE_LEFTBRACKET},
    {KeyCode::RightBracket, SDL_SCANCODE_RIGHTBRACKET},
    {KeyCode::Backslash, SDL_SCANCODE_BACKSLASH},
    {KeyCode::Semicolon, SDL_SCANCODE_SEMICOLON},
    {KeyCode::Quote, SDL_SCANCODE_APOSTROPHE},
    {KeyCode::Comma, SDL_SCANCODE_COMMA},
    {KeyCode::Period, SDL_SCANCODE_PERIOD},
    {KeyCode::Slash, SDL_SCANCODE_SLASH},
    {KeyCode::Keypad0, SDL_SCANCODE_KP_0},
    {KeyCode::Keypad1, SDL_SCANCODE_KP_1},
    {KeyCode::Keypad2, SDL_SCANCODE_KP_2},
    {KeyCode::Keypad3, SDL_SCANCODE_KP_3},
    {KeyCode::Keypad4, SDL_SCANCODE_KP_4},
    {KeyCode::Keypad5, SDL_SCANCODE_KP_5},
    {KeyCode::Keypad6, SDL_SCANCODE_KP_6},
    {KeyCode::Keypad7, SDL_SCANCODE_KP_7},
    {KeyCode::Keypad8, SDL_SCANCODE_KP_8},
    {KeyCode::Keypad9, SDL_SCANCODE_KP_9},
    {KeyCode::KeypadEnter, SDL_SCANCODE_KP_ENTER},
    {KeyCode::KeypadPlus, SDL_SCANCODE_KP_PLUS},
    {KeyCode::KeypadMinus, SDL_SCANCODE_KP_MINUS},
    {KeyCode::Pause, SDL_SCANCODE_PAUSE},
};

struct Tables {
    std::array<KeyCode, SDL_NUM_SCANCODES> fromScancode{};
    // Sized by KeyCode::Count, so it grows with the enumeration as long as Count stays last.
    std::array<SDL_Scancode, static_cast<size_t>(KeyCode::Count)> toScancode{};
    Tables() {
        // The fills must come before the loop, or they would wipe the pairs. What the loop does
        // not touch keeps the "no match" value that callers test for.
        fromScancode.fill(KeyCode::None);
        toScancode.fill(SDL_SCANCODE_UNKNOWN);
        // Space, for example, is KeyCode 5 and scancode 44, so fromScancode[44] becomes Space and
        // toScancode[5] becomes 44. The Back key is then added in one direction only: it reads as
        // Escape, while Escape still converts to the keyboard's own Escape scancode.
        for (const KeyPair& p : kPairs) {
            fromScancode[p.scancode] = p.key;
            toScancode[static_cast<size_t>(p.key)] = p.scancode;
        }
        // Android's Back key is the phone's Escape.
        fromScancode[SDL_SCANCODE_AC_BACK] = KeyCode::Escape;
    }
};

const Tables& GetTables() {
    // Built on the first call, and the language makes that initialisation happen once even if
    // several threads arrive together.
    static const Tables t;
    return t;
}

}  // namespace

KeyCode KeyCodeFromScancode(SDL_Scancode scancode) {
    // SDL_NUM_SCANCODES is the array's size and not a valid index, hence >=. The check comes
    // before the indexing because std::array's operator[] does no bounds check of its own.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return KeyCode::None;
    return GetTables().fromScancode[static_cast<size_t>(scancode)];
}

SDL_Scancode ScancodeFromKeyCode(KeyCode key) {
    // A negative value turns into a very large size_t, so the one comparison below rejects both
    // ends of the range. Count itself is rejected too; None and the mouse buttons pass and read
    // SDL_SCANCODE_UNKNOWN from the table.
    auto i = static_cast<size_t>(key);
    if (i >= static_cast<size_t>(KeyCode::Count)) return SDL_SCANCODE_UNKNOWN;
    return GetTables().toScancode[i];
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    int64_t v = 0;
    // An empty optional means the name was not found. That differs from KeyCode::None, which is a
    // member of the enumeration with a name of its own, so callers should test the optional before
    // its value.
    if (!EnumInfoOf<KeyCode>().ValueOf(name, v)) return std::nullopt;
    return static_cast<KeyCode>(v);
}

}  // namespace engine
