/*
 * Prints the saved keys with their kinds and values, one per line. With the preferences backend
 * the keys come from the registry slots found in the store, each checked against the holder entry
 * of the key it names; another backend supplies them through GetAllKeys. Nothing here writes to
 * the store.
 */
#include "game/persistence/ListSaves.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "game/persistence/PrefsSavingType.h"
#include "game/persistence/SaveSystem.h"

namespace game {

namespace {
// The backslash is escaped too, so a stored backslash followed by 'n' prints as \\n and stays
// distinct from a real line break, printed as \n.
std::string Escaped(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The live keys of the registry in slot order, from the slots present in the store: one query,
// whatever the counter says. A counter beyond the slots present is damage: warned about, and the
// slots present are listed all the same.
std::vector<std::string> RegisteredKeys() {
    const std::string prefix = "ss.";
    std::vector<std::pair<int, std::string>> slots;
    for (const std::string& k : engine::Preferences::Store().KeysWithPrefix(prefix)) {
        std::string_view digits = std::string_view(k).substr(prefix.size());
        int slot = -1;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
        // The whole remainder must be a non-negative number: "12x" stops early and "-1" parses but
        // is refused.
        if (ec != std::errc() || end != digits.data() + digits.size() || slot < 0)
            continue;                                       // "ss.keysCount"
        if (PrefsSavingType::SlotKey(slot) != k) continue;  // "ss.007"
        slots.emplace_back(slot, k);
    }
    std::sort(slots.begin(), slots.end());
    const int counter = engine::Preferences::GetInt(PrefsSavingType::NUMBERS_COUNTER_KEY, 0);
    // One past the highest slot, not the number of slots: slots 0, 1 and 4 give 5, so a counter of
    // 5 passes despite the gap and 6 is warned about. 64 bits keep the + 1 from overflowing at the
    // largest int.
    const int64_t present = slots.empty() ? 0 : int64_t{slots.back().first} + 1;
    if (counter < 0 || counter > present)
        SS_LOG_WARN(
            "saved data: \"{}\" is {} but {} slots are present; the key registry is damaged, "
            "listing the slots present",
            PrefsSavingType::NUMBERS_COUNTER_KEY, counter, present);
    std::vector<std::string> keys;
    for (const auto& [slot, slotKey] : slots) {
        std::string name = engine::Preferences::GetString(slotKey);
        // A slot counts only if its key's holder entry points back to it. A key deleted from slot
        // 2 and saved again in slot 5 is listed once, at 5; a deleted key's holder is -1 and
        // matches no slot.
        if (engine::Preferences::GetInt(std::string(PrefsSavingType::KEY_HOLDER_INDEX) + name, -1) != slot)
            continue;  // deleted, or registered again later
        keys.push_back(std::move(name));
    }
    return keys;
}

}  // namespace

bool PrintSaves(std::ostream& out) {
    if (engine::Preferences::Store().Path().empty()) {
        std::cerr
            << "suction-strike: the saved data could not be opened (see the error above); nothing to list\n";
        return false;
    }
    std::vector<std::string> keys;
    // RegisteredKeys relies on the slot and holder layout of PrefsSavingType, so it is used for
    // that backend alone.
    if (dynamic_cast<PrefsSavingType*>(&SaveSystem::Backend()))
        keys = RegisteredKeys();
    else
        keys = SaveSystem::GetAllKeys().ToVector();
    for (const std::string& key : keys) {
        const engine::ValueKind kind = engine::Preferences::KindOf(key);
        out << Escaped(key) << " (" << engine::ValueKindName(kind) << ")";
        // A key can be registered without a value in the store; its line then ends after the kind.
        if (kind != engine::ValueKind::None) out << " = " << Escaped(SaveSystem::LoadRaw(key));
        out << '\n';
    }
    if (keys.empty()) out << "no saved keys\n";
    return true;
}

}  // namespace game
