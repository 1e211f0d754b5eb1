/*
 * Keeps each counter as text in SaveSystem: a set formats the double and saves it, a get loads the
 * text and parses it back, with no cached copy in between.
 */
#include "game/flow/PlayerStats.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "game/persistence/SaveSystem.h"

namespace game {

namespace {
constexpr const char* kPlaysKey = "PlaysCount";
constexpr const char* kWinsKey = "WinsCount";

double LoadDouble(const char* key, const char* def) {
    // The default text serves twice: for a key not saved yet and, once parsed, for saved text that
    // is not a number.
    const double fallback = ParseInvariantDouble(def, 0.0);
    return ParseInvariantDouble(SaveSystem::Load(key, def), fallback);
}
}  // namespace

std::string FormatInvariantDouble(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

double ParseInvariantDouble(const std::string& text, double fallback) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand. Text
    // after the number is ignored: "12 plays" gives 12.
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    if (first < last && *first == '+') ++first;
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr == first) return fallback;
    return v;
}

double PlayerStats::PlaysCount() {
    return LoadDouble(kPlaysKey, "0");
}
void PlayerStats::SetPlaysCount(double value) {
    SaveSystem::Save(kPlaysKey, FormatInvariantDouble(value));
}
double PlayerStats::WinsCount() {
    return LoadDouble(kWinsKey, "0");
}
void PlayerStats::SetWinsCount(double value) {
    SaveSystem::Save(kWinsKey, FormatInvariantDouble(value));
}

}  // namespace game
