// suction-strike: the game's executable. Windowed or headless runs of the same game code.
#include <SDL.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "AppOptions.h"
#include "BuildId.h"
#include "Modules.h"
#include "RunRecording.h"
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
#include "engine/input/Input.h"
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

// A bot run or a replay without --data-dir plays from a folder of its own, removed at the end, and
// never touches the player's real saves.
struct BotDataDir {
    std::string path;
    ~BotDataDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

std::string MakeTempDataDir(const char* kind, BotDataDir& dir);

std::string FindDataDir(const app::AppOptions& o, BotDataDir& botDir) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (o.bot) {
        if (std::string tmpl = MakeTempDataDir("bot", botDir); !tmpl.empty()) {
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

// A folder of our own for a run that must not touch the player's saves; empty when none can be made.
std::string MakeTempDataDir(const char* kind, BotDataDir& dir) {
    std::error_code ec;
    std::string tmpl =
        (std::filesystem::temp_directory_path(ec) / (std::string("suction-strike-") + kind + "-XXXXXX"))
            .string();
    if (ec || !::mkdtemp(tmpl.data())) return {};
    dir.path = tmpl;
    return tmpl;
}

// A replay starts from the recorded saves: in the folder given, which must be empty (nothing of the
// player's is overwritten), or in a temporary one. Empty (message printed) when it cannot.
std::string ReplayDataDir(const app::AppOptions& o, const app::Replay& replay, BotDataDir& tempDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string dir = o.dataDir;
    if (!dir.empty()) {
        if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
            std::cerr
                << "suction-strike: --replay: --data-dir '" << dir
                << "' is not an empty folder; a replay starts from the recorded saves in an empty folder "
                   "(or, without --data-dir, in a temporary one)\n";
            return {};
        }
    } else {
        dir = MakeTempDataDir("replay", tempDir);
        if (dir.empty()) {
            std::cerr << "suction-strike: --replay: cannot make a temporary data folder; give an empty "
                         "--data-dir\n";
            return {};
        }
    }
    CreatePrivateDirs(dir, ec);
    std::string why;
    if (ec || !app::WriteStore(dir, replay.Header().store, why)) {
        std::cerr << "suction-strike: --replay: cannot set up the recorded saves in '" << dir
                  << "': " << (ec ? ec.message() : why) << "\n";
        return {};
    }
    return dir;
}

// The header of this run's recording; false (why said) when the saved store cannot be read.
bool MakeHeader(const app::AppOptions& o, const std::string& assets, const std::string& dataDir,
                engine::WallClock::Ticks clockStart, const engine::EngineOptions& eo,
                const engine::Window* window, app::RecordingHeader& h, std::string& why) {
    h.build = app::CurrentBuildId(assets);
    h.version = SS_VERSION;
    h.options = {o.level, o.seed, o.dev, o.clockOffsetSeconds, o.scene, o.demoScene, o.headless};
    h.clockStart = clockStart;
    if (window) {
        const engine::Vector2Int px = window->DrawableSize(), units = window->Size();
        h.screen = px;
        if (units.x > 0 && units.y > 0)
            h.windowScale = {static_cast<float>(px.x) / static_cast<float>(units.x),
                             static_cast<float>(px.y) / static_cast<float>(units.y)};
    }
    h.fixedFrameTime = eo.fixedFrameTime;
    return app::ReadStore(dataDir, h.store, why);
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

// Says how a replay ended against its recording; 0 when it matched, 1 when not.
int ReplayVerdict(const app::Replay& replay, int64_t played, int64_t asked, uint64_t hash) {
    const int64_t recorded = replay.Frames();
    auto where = [&replay] {
        if (replay.FirstMismatch() >= 0)
            return fmt::format(
                "the first checkpoint that differs is after frame {} ({})", replay.FirstMismatch(),
                replay.LastMatch() >= 0 ? fmt::format("the one after frame {} matched", replay.LastMatch())
                                        : std::string("no checkpoint before it matched"));
        return replay.LastMatch() >= 0
                   ? fmt::format("every checkpoint matched, the last after frame {}", replay.LastMatch())
                   : std::string("it has no checkpoint (fewer than 60 frames)");
    };
    if (played < asked || (asked == recorded && played < recorded)) {
        std::cerr << "suction-strike: replay: the run ended after " << played << " of " << recorded
                  << " recorded frames; " << where() << "\n";
        return 1;
    }
    if (asked < recorded) {
        if (replay.FirstMismatch() >= 0) {
            std::cerr << "suction-strike: replay diverged: " << where() << "\n";
            return 1;
        }
        std::printf(
            "replay: stopped after %lld of %lld frames as asked (--frames); checkpoints matched, the "
            "final state hash is not compared\n",
            static_cast<long long>(played), static_cast<long long>(recorded));
        return 0;
    }
    if (hash != replay.RecordedHash() || replay.FirstMismatch() >= 0) {
        std::cerr << fmt::format(
            "suction-strike: replay diverged: the state hash after {} frames is {:016x}, the recording's is "
            "{:016x}; {}\n",
            played, hash, replay.RecordedHash(), where());
        return 1;
    }
    std::printf("replay: %lld frames, state hash %016llx matches the recording\n",
                static_cast<long long>(played), static_cast<unsigned long long>(hash));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    // A copy: a replay takes the options its recording was made with.
    app::AppOptions o = *parsed.options;

    engine::Log::SetLevel(o.logLevel);
    engine::Window::SetVersionText(SS_VERSION);
    engine::Application::SetHeadless(o.headless);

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
    // A replay is checked whole before anything else happens: a file it cannot play is refused
    // before frame 0.
    std::unique_ptr<app::Replay> replay;
    if (!o.replay.empty()) {
        std::string why;
        replay = app::Replay::Load(o.replay, app::CurrentBuildId(assets), why);
        if (!replay) {
            std::cerr << "suction-strike: " << why << "\n";
            return 2;
        }
        const app::RecordedOptions& r = replay->Header().options;
        o.level = r.level;
        o.seed = r.seed;
        o.dev = r.dev;
        o.clockOffsetSeconds = r.clockOffsetSeconds;
        o.scene = r.scene;
        o.demoScene = r.demoScene;
    }
    // Every development run keeps its last run in the data folder, so a bug report has its replay.
    const bool recording = !o.replay.empty()   ? false
                           : !o.record.empty() ? true
                                               : o.dev && !o.listSaves && !o.validateLevels;

    // Headless runs start at one fixed moment and follow the run's own time, so a run repeats
    // bit for bit whatever the day; windowed runs see the real local time, except that a recorded
    // run follows its own time from the real moment it started (a replay sees the same clock).
    engine::WallClock::Ticks clockStart = engine::WallClock::HeadlessStart();
    if (replay) {
        clockStart = replay->Header().clockStart;
        engine::WallClock::UseRunTime(clockStart);
    } else if (o.headless) {
        engine::WallClock::UseRunTime(clockStart);
    } else {
        engine::WallClock::UseRealTime();
        if (recording) {
            clockStart = engine::WallClock::Now();
            engine::WallClock::UseRunTime(clockStart);
        }
    }
    engine::WallClock::SetOffsetSeconds(o.clockOffsetSeconds);
    if (o.clockOffsetSeconds != 0)
        SS_LOG_INFO("the game's clock is moved by {} seconds", o.clockOffsetSeconds);
    engine::Application::SetDevelopmentBuild(o.dev);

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
    std::string dataDir = replay ? ReplayDataDir(o, *replay, botDir) : FindDataDir(o, botDir);
    if (dataDir.empty()) return 2;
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
        wo.fullscreen = o.fullscreen && !replay;
        if (replay) {
            const app::RecordingHeader& h = replay->Header();
            wo.width = std::max(1, static_cast<int>(static_cast<float>(h.screen.x) / h.windowScale.x));
            wo.height = std::max(1, static_cast<int>(static_cast<float>(h.screen.y) / h.windowScale.y));
        }
        try {
            window = engine::Window::Create(wo);
        } catch (const std::exception& e) {
            std::cerr << "suction-strike: cannot open a window: " << e.what() << "\n"
                      << "Run with --headless to play without a window.\n";
            return 1;
        }
        if (replay && window->DrawableSize() != replay->Header().screen)
            app::ResizeWindowTo(*window, replay->Header().screen, replay->Header().windowScale);
    }
    engine::Vector2Int headlessScreen{540, 960};
    if (replay) {
        // The recorded screen, whatever this window or display would say.
        headlessScreen = replay->Header().screen;
        engine::Input::SetScreenSize(headlessScreen.x, headlessScreen.y);
        engine::Input::SetWindowScale(replay->Header().windowScale.x, replay->Header().windowScale.y);
        app::Replay::SetActive(replay.get());
    }
    if (recording) {
        app::RecordingHeader header;
        std::string why;
        const std::string file = o.record.empty() ? dataDir + "/" + app::kLastRunFile : o.record;
        if (!MakeHeader(o, assets, dataDir, clockStart, eo, window.get(), header, why)) {
            why = "the saved store in " + dataDir + " cannot be read: " + why;
        } else if (app::RunRecorder::Start(file, header, why)) {
            app::NoteRecordedScreen(header.screen, header.windowScale);
            if (!o.record.empty()) SS_LOG_INFO("recording the run into {}", file);
        }
        if (!app::RunRecorder::Active()) {
            if (!o.record.empty()) {
                std::cerr << "suction-strike: --record: " << why << "\n";
                return 2;
            }
            SS_LOG_WARN("the last run is not recorded: {}", why);
        }
    }

    if (!app::StartModules(o, eo, window.get(), headlessScreen)) {
        app::RunRecorder::Finish(0, 0, true);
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
        app::RunRecorder::Finish(0, 0, true);
        eng.Shutdown();
        app::StopModules();
        return 2;
    }
    if (o.bot) game::BotPlayer::Install();

    int64_t frames = o.frames;
    if (replay && (frames < 0 || frames > replay->Frames())) frames = replay->Frames();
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
        double frameTime = -1;  // the engine's own: fixed headless, the wall clock's in a window
        if (replay) {
            replay->BeforeFrame(frame);
            frameTime = replay->FrameTime(frame);
        }
        try {
            eng.Tick(frameTime);
        } catch (const std::exception& e) {
            // Bad data met in play: a clear error and a clean exit, never an abort.
            std::cerr << "suction-strike: " << e.what() << "\n";
            failed = true;
            app::RunRecorder::EndFrame(frame, eng.LastFrameTime());
            ++frame;
            return false;
        }
        app::RunRecorder::EndFrame(frame, eng.LastFrameTime());
        if (replay) replay->AfterFrame(frame);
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
            return false;  // the frame is not shown: the run ends here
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
        // Console lines typed after the last recorded frame ran before its hash was taken.
        if (replay && frame == replay->Frames()) replay->BeforeFrame(frame);
        const bool wantHash = o.stateHash || replay || app::RunRecorder::Active();
        const uint64_t hash = wantHash ? engine::StateHash::Compute() : 0;
        app::RunRecorder::Finish(frame, hash, failed || screenshotFailed);
        int replayStatus = 0;
        if (replay) replayStatus = ReplayVerdict(*replay, frame, frames, hash);
        app::Replay::SetActive(nullptr);
        if (screenshotFailed || (failed && !replay)) {
            app::StopModules();
            return 1;
        }
        if (o.stateHash) {
            std::printf("state-hash: %016llx\n", static_cast<unsigned long long>(hash));
            if (o.bot && game::BotPlayer::PlayHash() != 0)
                std::printf("play-hash: %016llx\n",
                            static_cast<unsigned long long>(game::BotPlayer::PlayHash()));
        }
        SS_LOG_INFO("ran {} frames", frame);
        // The status tells a script the run was stopped, or that it met an error (a level that
        // could not be built, say), or that a command of --exec failed.
        const int code = g_stopSignal                           ? 128 + static_cast<int>(g_stopSignal)
                         : replay                               ? replayStatus
                         : engine::Application::ExitCode() != 0 ? engine::Application::ExitCode()
                         : execFailures > 0                     ? 1
                                                                : 0;
        // Every change is saved as it happens; at a quit the store is closed and the rest is the
        // OS's to free.
        if (app::FastExitAllowed()) app::FastExit(code, botDir.path);
        app::StopModules();
        window.reset();
        return code;
    };
    return engine::Application::RunFrameLoop(step, finish, window != nullptr);
}
