#include "game/persistence/ListSaves.h"

#include <string>

#include "engine/prefs/Preferences.h"
#include "game/persistence/SaveSystem.h"

namespace game {

namespace {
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
}  // namespace

void PrintSaves(std::ostream& out) {
    int count = 0;
    for (const std::string& key : SaveSystem::GetAllKeys()) {
        const engine::ValueKind kind = engine::Preferences::KindOf(key);
        out << Escaped(key) << " (" << engine::ValueKindName(kind) << ")";
        if (kind != engine::ValueKind::None) out << " = " << Escaped(SaveSystem::LoadRaw(key));
        out << '\n';
        ++count;
    }
    if (count == 0) out << "no saved keys\n";
}

}  // namespace game
