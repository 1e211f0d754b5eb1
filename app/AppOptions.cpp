/*
 * Turns argv into an AppOptions value, or into an exit code with its message already printed.
 * CLI11 first fills flags and texts through references to locals; the numeric options arrive as
 * text and go through ParseDecimal, which decides what counts as a number. After that come the
 * rules between options: development-only values, what a replay or a recording excludes, and what
 * a screenshot needs. The first broken rule ends the parse with code 2, so options that are
 * returned have passed them all.
 */
#include "AppOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>

#include "engine/core/WallClock.h"

namespace app {

namespace {
// Whole decimal numbers only: "010" is ten, and signs, hexadecimal, blanks and fractions are
// refused rather than read some other way.
bool ParseDecimal(const std::string& text, uint64_t max, uint64_t& out) {
    // An empty text is no number. `out` is written only on success, so the caller's value survives
    // a refusal.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    uint64_t v = 0;
    // from_chars reports a value beyond 64 bits through ec instead of wrapping:
    // 18446744073709551616 is refused here even when max is UINT64_MAX.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec != std::errc() || end != text.data() + text.size() || v > max) return false;
    out = v;
    return true;
}
constexpr uint64_t kMaxFrames = 1000000000;  // a billion frames: over six months at 60 per second
// The limit also keeps the value within an int, which is what o.level is.
constexpr uint64_t kMaxLevel = 1000000;      // level indexes wrap round the campaign; this is plenty
}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
    AppOptions o;
    CLI::App cli{"Suction Strike: suck props and enemies into your gun and fire them back.",
                 "suction-strike"};
    cli.add_flag("--headless", o.headless, "Run without a window or audio device, as fast as possible");
    // These texts must outlive cli.parse, because CLI11 writes through the references it is given
    // here.
    std::string framesText, seedText;
    cli.add_option("--frames", framesText, "Stop after N frames (a whole number from 0 to one billion)")
        ->type_name("N");
    cli.add_option("--seed", seedText,
                   "Seed of the random source, a whole number from 0 to 2^64-1 (the same seed gives the "
                   "same run)")
        ->type_name("S");
    cli.add_option(
           "--data-dir", o.dataDir,
           "Folder for saved data (default: the user's data folder; with --bot a fresh temporary one)")
        ->type_name("DIR");
    cli.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error, critical or off")
        ->type_name("L")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
    cli.add_flag("--state-hash", o.stateHash, "Print a hash of the state of every object at the end");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame (use with --frames)")
        ->type_name("FILE");
    cli.add_flag("--demo-scene", o.demoScene, "Show the renderer's demo scene");
    cli.add_flag("--gles", o.gles, "Use an OpenGL ES 3.0 context instead of OpenGL 3.3 core");
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
    cli.add_flag("--list-saves", o.listSaves, "Print every saved key with its kind and value, then exit");
    cli.add_option("--scene", o.scene, "Name of the first scene to load (default: the loader, then the game)")
        ->type_name("NAME");
    std::string levelText;
    cli.add_option("--level", levelText, "Start at level index N (0 = the first tutorial level); not saved")
        ->type_name("N");
    cli.add_option("--assets", o.assetsDir, "Folder that holds Resources/ and Scenes/")->type_name("DIR");
    cli.add_flag("--bot", o.bot, "The bot plays the level and prints one line with its result");
    cli.add_flag("--validate-levels", o.validateLevels,
                 "Check every level headless; non-zero exit if any fails");
    cli.add_flag(
        "--dev", o.dev,
        "A development run: accepts the designers' options below and turns the developer console on");
    std::string clockOffsetText;
    cli.add_option("--clock-offset", clockOffsetText,
                   "With --dev: move the game's clock by SECONDS (signed, at most 100 years either way)")
        ->type_name("SECONDS");
    cli.add_option(
           "--exec", o.exec,
           "Developer console commands (\"CMD; CMD\") to run once the first scene is loaded, their output "
           "on standard output; needs the console (--dev)")
        ->type_name("\"CMD; CMD\"");
    cli.add_option(
           "--record", o.record,
           "Write every input event of the run with its frame, and the state hash at the end, to FILE "
           "(JSON lines); a development run keeps its last run in the data folder by itself")
        ->type_name("FILE");
    cli.add_option("--replay", o.replay,
                   "Play a recording back: its input, frame times, clock, screen size and saves (in an empty "
                   "--data-dir or a temporary folder), then compare the state hash; exit 1 when it differs")
        ->type_name("FILE");
    // Help is caught ahead of ParseError because CallForHelp derives from it; in the other order
    // --help would print an error and return 2.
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
    uint64_t number = 0;
    // count tells a given option from one left out, so the default of -1 stays without --frames,
    // and 0 remains a value of its own.
    if (cli.count("--frames")) {
        if (!ParseDecimal(framesText, kMaxFrames, number)) {
            std::cerr
                << "suction-strike: --frames must be a whole decimal number from 0 to one billion, not '"
                << framesText.substr(0, 40) << "'\n";
            return {std::nullopt, 2};
        }
        o.frames = static_cast<int64_t>(number);
    }
    if (cli.count("--seed")) {
        // With UINT64_MAX as the limit the comparison in ParseDecimal can never refuse; too large
        // a seed is caught by from_chars.
        if (!ParseDecimal(seedText, UINT64_MAX, number)) {
            std::cerr << "suction-strike: --seed must be a whole decimal number from 0 to 2^64-1 "
                         "(18446744073709551615), not '"
                      << seedText.substr(0, 40) << "'\n";
            return {std::nullopt, 2};
        }
        o.seed = number;
    }
    if (cli.count("--level")) {
        if (!ParseDecimal(levelText, kMaxLevel, number)) {
            std::cerr << "suction-strike: --level must be a whole decimal number from 0 to " << kMaxLevel
                      << ", not '" << levelText.substr(0, 40) << "'\n";
            return {std::nullopt, 2};
        }
        o.level = static_cast<int>(number);
    }
    if (cli.count("--clock-offset")) {
        const uint64_t max = static_cast<uint64_t>(engine::WallClock::kMaxOffsetSeconds);
        // ParseDecimal takes no sign, so one leading minus is split off and put back at the end.
        // For "-90" digits is "90" and the offset becomes -90; "--90" leaves "-90" and a lone "-"
        // leaves nothing, and both are refused, as is "+90".
        const bool negative = !clockOffsetText.empty() && clockOffsetText[0] == '-';
        const std::string digits = negative ? clockOffsetText.substr(1) : clockOffsetText;
        // Tested before the number, so without --dev the user hears of the missing flag even when
        // the value is bad too.
        if (!o.dev) {
            std::cerr << "suction-strike: --clock-offset is a development option; add --dev\n";
            return {std::nullopt, 2};
        }
        if (!ParseDecimal(digits, max, number)) {
            std::cerr << "suction-strike: --clock-offset must be a whole number of seconds from -" << max
                      << " to " << max << " (100 years), not '" << clockOffsetText.substr(0, 40) << "'\n";
            return {std::nullopt, 2};
        }
        // The cast comes before the minus: negating the unsigned number would wrap round.
        o.clockOffsetSeconds = negative ? -static_cast<int64_t>(number) : static_cast<int64_t>(number);
    }
    // StartModules returns before loading a first scene in both of these modes, and that load is
    // the moment --exec waits for.
    if (!o.exec.empty() && (o.listSaves || o.validateLevels)) {
        std::cerr << "suction-strike: --exec cannot be combined with --list-saves or --validate-levels\n";
        return {std::nullopt, 2};
    }
    // Numbers are tested by count and not by value, so --seed 1 is refused although 1 is the
    // default. --headless and --frames are not in the table and may be given.
    if (!o.replay.empty()) {
        // The recording fixes what shapes the run; anything given here would make another run.
        const struct {
            const char* name;
            bool given;
        } shaping[] = {{"--bot", o.bot},
                       {"--level", cli.count("--level") > 0},
                       {"--seed", cli.count("--seed") > 0},
                       {"--clock-offset", cli.count("--clock-offset") > 0},
                       {"--exec", cli.count("--exec") > 0},
                       {"--scene", cli.count("--scene") > 0},
                       {"--demo-scene", o.demoScene},
                       {"--record", !o.record.empty()},
                       {"--list-saves", o.listSaves},
                       {"--validate-levels", o.validateLevels}};
        // Stops at the first option given, in table order, so the message names one even when
        // several clash.
        for (const auto& s : shaping)
            if (s.given) {
                std::cerr
                    << "suction-strike: --replay plays the recorded run as it was: " << s.name
                    << " cannot be combined with it (the recording holds the level, seed, clock, scene and "
                       "input)\n";
                return {std::nullopt, 2};
            }
    }
    // --record together with --replay was refused by the table above, so only the two modes
    // without a run are left to test.
    if (!o.record.empty() && (o.listSaves || o.validateLevels)) {
        std::cerr
            << "suction-strike: --record needs a run to record, not --list-saves or --validate-levels\n";
        return {std::nullopt, 2};
    }
    // Has to come before the screenshot tests, so that --validate-levels with --screenshot and
    // --frames fails the headless test below.
    if (o.validateLevels) o.headless = true;
    // The default of -1 and an explicit 0 both fail, since neither leaves a last frame to capture.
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
