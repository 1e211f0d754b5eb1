// --list-saves: every key registered by the save system, with its kind and value, one a line:
//   LevelIndex (int) = 3
// Texts are printed as stored, with line breaks and tabs escaped.
#pragma once

#include <ostream>

namespace game {

void PrintSaves(std::ostream& out);

}  // namespace game
