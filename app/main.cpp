// suction-strike: the game's executable. Windowed or headless runs of the same game code.
#include <SDL.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "AppOptions.h"
#include "Modules.h"
#include "engine/app/Application.h"
#include "engine/app/Window.h"
#include "engine/console/Console.h"
#include "engine/console/ConsoleOverlay.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/StateHash.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/prefs/Preferences.h"
#include "game/devtools/BotPlayer.h"
#include "game/devtools/ConsoleSpawner.h"
#include "game/devtools/LevelValidator.h"

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int sig) {
    g_stopSignal = sig;
}

// Ctrl-C and SIGTERM end the run at the end of the frame, like closing the window: a headless
// run has no event pump to hear them otherwise.
void CatchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = &OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool HasGameFolders(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir / "Resources", ec) &&
           std::filesystem::is_directory(dir / "Scenes", ec);
}

// --assets when given; else a folder beside the executable (an installed or copied game); else
// the source folder the build came from.
std::string FindAssetsDir(const app::AppOptions& o) {
    namespace fs = std::filesystem;
    if (!o.assetsDir.empty()) return o.assetsDir;
    if (char* base = SDL_GetBasePath()) {
        std::string b = base;
        SDL_free(base);
        for (const char* rel : {"assets", "../assets", "../../assets", "../share/suction-strike/assets"})
            if (HasGameFolders(fs::path(b) / rel)) return (fs::path(b) / rel).lexically_normal().string();
    }
    return SS_ASSETS_DIR;
}

// Creates the missing folders of `dir` private to the player (0700); existing ones keep their mode.
void CreatePrivateDirs(const std::filesystem::path& dir, std::error_code& ec) {
    namespace fs = std::filesystem;
    if (dir.empty() || fs::is_directory(dir, ec)) return;
    ec.clear();
    if (dir.has_parent_path() && dir.parent_path() != dir) CreatePrivateDirs(dir.parent_path(), ec);
    if (ec) return;
    if (::mkdir(dir.c_str(), 0700) != 0 && !fs::is_directory(dir)) ec.assign(errno, std::generic_category());
}

// A bot run without --data-dir plays from a fresh install in a folder of its own, removed at the
// end, and never touches the player's real saves.
struct BotDataDir {
    std::string path;
    ~BotDataDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

std::string FindDataDir(const app::AppOptions& o, BotDataDir& botDir) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (o.bot) {
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "suction-strike-bot-XXXXXX").string();
        if (!ec && ::mkdtemp(tmpl.data())) {
            botDir.path = tmpl;
            std::cerr << "suction-strike: the bot plays from a fresh install in " << tmpl
                      << " (removed at the end; --data-dir DIR keeps it)\n";
            return tmpl;
        }
    }
    char* pref = SDL_GetPrefPath("", "suction-strike");
    if (!pref) return ".";
    std::string p = pref;
    SDL_free(pref);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// --exec: the commands' output on standard output, errors marked; returns how many failed.
int RunConsoleCommands(const std::string& line) {
    int failures = 0;
    for (const engine::ConsoleLine& l : engine::Console::Execute(line, &failures)) {
        if (l.kind == engine::ConsoleLine::Kind::Error)
            std::cout << "error: " << l.text << "\n";
        else
            std::cout << l.text << "\n";
    }
    std::cout.flush();
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    const app::AppOptions& o = *parsed.options;

    engine::Log::SetLevel(o.logLevel);
    engine::Window::SetVersionText(SS_VERSION);
    engine::Application::SetHeadless(o.headless);
    // Headless runs start at one fixed moment and follow the run's own time, so a run repeats
    // bit for bit whatever the day; windowed runs see the real local time.
    if (o.headless)
        engine::WallClock::UseRunTime(engine::WallClock::HeadlessStart());
    else
        engine::WallClock::UseRealTime();
    engine::WallClock::SetOffsetSeconds(o.clockOffsetSeconds);
    if (o.clockOffsetSeconds != 0)
        SS_LOG_INFO("the game's clock is moved by {} seconds", o.clockOffsetSeconds);
    engine::Application::SetDevelopmentBuild(o.dev);

    std::string assets = FindAssetsDir(o);
    std::error_code ec;
    if (!o.assetsDir.empty() && !std::filesystem::is_directory(assets, ec)) {
        std::cerr << "suction-strike: --assets '" << assets << "' is "
                  << (std::filesystem::exists(assets, ec) ? "not a folder" : "missing") << "\n";
        return 2;
    }
    if (!o.assetsDir.empty() &&
        !std::filesystem::is_directory(std::filesystem::path(assets) / "Resources", ec) &&
        !std::filesystem::is_directory(std::filesystem::path(assets) / "Scenes", ec)) {
        std::cerr << "suction-strike: --assets '" << assets << "' holds neither Resources/ nor Scenes/\n";
        return 2;
    }
    if (!o.scene.empty()) {
        const std::string file = assets + "/Scenes/" + o.scene + ".json";
        if (std::string why = engine::Resources::NameProblem(o.scene); !why.empty()) {
            std::cerr << "suction-strike: --scene '" << o.scene << "': " << why << "\n";
            return 2;
        }
        if (!std::filesystem::is_regular_file(file, ec)) {
            std::cerr << "suction-strike: --scene '" << o.scene << "': no scene file " << file << "\n";
            return 2;
        }
    }
    // Generated assets (the synthesised sounds) live in the build, whichever assets folder is used.
    engine::Resources::SetRoots({assets + "/Resources", std::string(SS_GENERATED_ASSETS_DIR) + "/Resources"});
    engine::SceneLoader::SetScenesRoot(assets + "/Scenes");
    BotDataDir botDir;
    std::string dataDir = FindDataDir(o, botDir);
    CreatePrivateDirs(dataDir, ec);
    if (ec) {
        std::cerr << "suction-strike: cannot use the data folder '" << dataDir << "': " << ec.message()
                  << "\n";
        return 2;
    }
    engine::Application::SetPersistentDataPath(dataDir);

    CatchStopSignals();
    engine::EngineOptions eo;
    eo.headless = o.headless;
    eo.deterministic = o.headless;
    eo.seed = o.seed;
    engine::Engine& eng = engine::Engine::Instance();

    std::unique_ptr<engine::Window> window;
    if (!o.headless && !o.listSaves) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if ((!driver || !*driver) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            SS_LOG_INFO("no display found: using SDL's offscreen video driver");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        engine::WindowOptions wo;
        wo.gles = o.gles;
        wo.fullscreen = o.fullscreen;
        try {
            window = engine::Window::Create(wo);
        } catch (const std::exception& e) {
            std::cerr << "suction-strike: cannot open a window: " << e.what() << "\n"
                      << "Run with --headless to play without a window.\n";
            return 1;
        }
    }

    if (!app::StartModules(o, eo, window.get())) {
        app::StopModules();
        return 1;
    }
    if (o.listSaves) {
        // The listing said so when the store could not be opened (it fell back to memory).
        const bool opened = !engine::Preferences::Store().Path().empty();
        app::StopModules();
        return opened ? 0 : 1;
    }
    if (o.validateLevels) {
        const int rc = game::LevelValidator::Run(std::cout);
        app::StopModules();
        return rc;
    }
    // The first scene created the console if this run may have one.
    if (!o.exec.empty() && !engine::Console::IsEnabled()) {
        std::cerr << "suction-strike: --exec: " << engine::Console::kOffMessage
                  << " in this run (a development run, --dev, switches it on)\n";
        eng.Shutdown();
        app::StopModules();
        return 2;
    }
    if (o.bot) game::BotPlayer::Install();

    const int64_t frames = o.frames;
    int64_t frame = 0;
    int execFailures = 0;
    // After the first frame, so the first scene has built what its first frame builds (the level).
    bool execPending = !o.exec.empty();
    if (execPending && frames == 0) {
        execFailures = RunConsoleCommands(o.exec);
        execPending = false;
    }
    bool screenshotFailed = false, failed = false;
    // One frame; the engine's frame loop calls it (a loop on the desktop, the page's animation
    // frame in a browser).
    auto step = [&] {
        if (engine::Application::IsQuitRequested() || (frames >= 0 && frame >= frames)) return false;
        try {
            eng.Tick();
        } catch (const std::exception& e) {
            // Bad data met in play: a clear error and a clean exit, never an abort.
            std::cerr << "suction-strike: " << e.what() << "\n";
            failed = true;
            return false;
        }
        ++frame;
        if (execPending) {
            execFailures = RunConsoleCommands(o.exec);
            execPending = false;
            // A windowed run shows what the commands printed.
            if (window) engine::ConsoleOverlay::SetOpen(true);
        }
        if (g_stopSignal) {
            SS_LOG_INFO("stopping on signal {}", static_cast<int>(g_stopSignal));
            engine::Application::Quit();
        }
        if (window) {
            app::DrawOverlays();
            if (!o.screenshot.empty() && frame == frames && !app::SaveScreenshot(o.screenshot)) {
                screenshotFailed = true;
                return false;
            }
            window->SwapBuffers();
            if (window->QuitRequested()) engine::Application::Quit();
        }
        return true;
    };
    auto finish = [&] {
        if (screenshotFailed || failed) {
            app::StopModules();
            return 1;
        }
        if (o.stateHash)
            std::printf("state-hash: %016llx\n",
                        static_cast<unsigned long long>(engine::StateHash::Compute()));
        SS_LOG_INFO("ran {} frames", frame);
        app::StopModules();
        window.reset();
        // Everything was saved and shut down; the status still tells a script the run was stopped,
        // or that it met an error (a level that could not be built, say), or that a command of
        // --exec failed.
        if (g_stopSignal) return 128 + static_cast<int>(g_stopSignal);
        if (engine::Application::ExitCode() != 0) return engine::Application::ExitCode();
        return execFailures > 0 ? 1 : 0;
    };
    return engine::Application::RunFrameLoop(step, finish, window != nullptr);
}
