// The recipes of the game's sounds (Sounds.cpp) as a table the tool walks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/soundgen/Synth.h"

namespace soundgen {

struct SoundDef {
    std::string name;   // file name without ".wav"
    bool loop = false;  // loops keep their ends untouched so the seam stays clean
    std::function<Buffer()> make;
};

std::vector<SoundDef> AllSounds();

}  // namespace soundgen
