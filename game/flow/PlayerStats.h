// Saved counters of plays and wins. Every get reads the store and every set writes it; the values
// are doubles kept as culture-invariant decimal text.
#pragma once

#include <string>

namespace game {

class PlayerStats {
  public:
    static double PlaysCount();
    static void SetPlaysCount(double value);
    static double WinsCount();
    static void SetWinsCount(double value);
};

// Decimal text of a double that reads back the same value, independent of any locale.
std::string FormatInvariantDouble(double value);
// Parses decimal text written by FormatInvariantDouble (or by hand); `fallback` when it is not a number.
double ParseInvariantDouble(const std::string& text, double fallback);

}  // namespace game
