// Command-line options of the suction-strike executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct AppOptions {
    bool headless = false;
    int64_t frames = -1;  // stop after this many frames (-1: run until quit)
    uint64_t seed = 1;
    std::string dataDir;  // empty: the platform's folder for saved data
    std::string logLevel = "info";
    bool stateHash = false;  // print the state hash at the end of the run
    std::string screenshot;  // PNG of the last frame (with --frames)
    bool demoScene = false;
    bool gles = false;
    bool fullscreen = false;
    bool listSaves = false;
    std::string scene;               // first scene (default: the game's start scene)
    int level = -1;                  // start at this level index (-1: the saved progress)
    std::string assetsDir;           // where assets/ lives (default: next to the build)
    bool bot = false;                // the bot plays (through injected pointer input) and quits
    bool validateLevels = false;     // check every level of LevelsConfig and exit
    bool dev = false;                // a development run: designers' options and the developer console
    int64_t clockOffsetSeconds = 0;  // with --dev: the game's clock runs this far ahead (or behind)
    std::string exec;    // developer console commands ("CMD; CMD") run after the first scene loads
    std::string record;  // write every input event of the run here (JSON lines)
    std::string replay;  // play a recording back instead of live input
};

// Parses argv. Returns the options, or an exit code (0 after --help, 2 after a bad option)
// with the message already printed.
struct ParseResult {
    std::optional<AppOptions> options;
    int exitCode = 0;
};
ParseResult ParseCommandLine(int argc, char** argv);

}  // namespace app
