// --list-saves: every key registered by the save system, with its kind and value, one a line:
//   LevelIndex (int) = 3
// Texts are printed as stored, with line breaks and tabs escaped. The walk reads the slots present
// in the store, so a damaged counter costs nothing.
#pragma once

#include <ostream>

namespace game {

// False (with a message on stderr) when the store could not be opened: nothing was listed.
bool PrintSaves(std::ostream& out);

}  // namespace game
