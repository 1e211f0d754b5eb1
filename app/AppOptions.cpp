#include "AppOptions.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace app {

ParseResult ParseCommandLine(int argc, char** argv) {
    AppOptions o;
    CLI::App cli{"Suction Strike: suck props and enemies into your gun and fire them back.",
                 "suction-strike"};
    cli.add_flag("--headless", o.headless, "Run without a window or audio device, as fast as possible");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seed", o.seed, "Seed of the random source (the same seed gives the same run)");
    cli.add_option("--data-dir", o.dataDir, "Folder for saved data (default: the user's data folder)");
    cli.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error, critical or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
    cli.add_flag("--state-hash", o.stateHash, "Print a hash of the state of every object at the end");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame (use with --frames)");
    cli.add_flag("--demo-scene", o.demoScene, "Show the renderer's demo scene");
    cli.add_flag("--gles", o.gles, "Use an OpenGL ES 3.0 context instead of OpenGL 3.3 core");
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
    cli.add_flag("--list-saves", o.listSaves, "Print every saved key with its kind and value, then exit");
    cli.add_option("--scene", o.scene,
                   "Name of the first scene to load (default: the loader, then the game)");
    cli.add_option("--level", o.level, "Start at level index N (0 = the first tutorial level); not saved")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--assets", o.assetsDir, "Folder that holds Resources/ and Scenes/");
    cli.add_flag("--bot", o.bot, "The bot plays the level and prints one line with its result");
    cli.add_flag("--validate-levels", o.validateLevels,
                 "Check every level headless; non-zero exit if any fails");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << cli.help();
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        std::cerr << "suction-strike: " << e.what() << "\n"
                  << "Run with --help for the options.\n";
        return {std::nullopt, 2};
    }
    if (o.validateLevels) o.headless = true;
    if (!o.screenshot.empty() && o.frames < 1) {
        std::cerr << "suction-strike: --screenshot needs --frames N (the frame to capture)\n";
        return {std::nullopt, 2};
    }
    if (!o.screenshot.empty() && o.headless) {
        std::cerr
            << "suction-strike: --screenshot needs a GL frame; drop --headless (SDL_VIDEODRIVER=offscreen "
               "renders without a display)\n";
        return {std::nullopt, 2};
    }
    return {o, 0};
}

}  // namespace app
