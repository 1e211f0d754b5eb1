// Start-up and level rebuild of the game.
//
//   ColdStart/<mode>   a new process of the game, from its launch until the start popup's first
//                      frame (the play button takes taps from then on), with the terms accepted
//                      before; beside it the renderer's demo scene until its first frame. Windowed
//                      runs use SDL's offscreen driver. Counter rss_mb: resident memory at that
//                      moment; rss_peak_mb: the most it held until then.
//   Exit/<mode>        the same launch, then SIGTERM at the start popup: from the game's line saying
//                      it stops (the end of that frame) until the process has ended and is reaped.
//   LevelRestart       Restart of the level on screen (old level destroyed, new one built; the
//                      navigation mesh is kept), in-process, headless.
//   LevelSwitch        the next level built in place of the current one (its mesh is baked).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/LevelManager.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"
#include "support/BootedGame.h"

namespace fs = std::filesystem;

namespace {

fs::path DataDirWithTermsAccepted() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "ss_bench_flow_data";
        fs::remove_all(d);
        fs::create_directories(d);
        engine::Preferences::Open(d.string());
        engine::Preferences::SetInt("LicenseAccept", 1);
        engine::Preferences::Close();
        return d;
    }();
    return dir;
}

long StatusKb(pid_t pid, const char* field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return 0;
}

struct Launch {
    double seconds = -1;      // until the marker
    double exitSeconds = -1;  // from the stop line to the end of the process (stop = true)
    long rssKb = 0, peakKb = 0;
};

// Launches the game and waits for `marker` in its log; then kills it, or with `stop` asks it to stop
// (SIGTERM) and times its exit.
Launch LaunchUntil(const std::string& args, const char* marker, bool headless, bool stop = false) {
    Launch r;
    int out[2];
    if (pipe(out) != 0) return r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string cmd = std::string(SS_BUILD_DIR) + "/app/suction-strike " + args;
        execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[4096];
    while (fgets(line, sizeof line, in)) {
        if (std::strstr(line, marker)) {
            r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            r.rssKb = StatusKb(pid, "VmRSS:");
            r.peakKb = StatusKb(pid, "VmHWM:");
            break;
        }
    }
    if (stop && r.seconds >= 0) {
        kill(pid, SIGTERM);
        while (fgets(line, sizeof line, in)) {
            if (std::strstr(line, "stopping on signal")) {
                const auto said = std::chrono::steady_clock::now();
                waitpid(pid, nullptr, 0);
                r.exitSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - said).count();
                break;
            }
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fclose(in);
    return r;
}

void ColdStart(benchmark::State& state, std::string args, const char* marker, bool headless) {
    const std::string data = DataDirWithTermsAccepted().string();
    Launch last;
    for (auto _ : state) {
        last = LaunchUntil(args + " --data-dir " + data, marker, headless);
        if (last.seconds < 0) {
            state.SkipWithError("the game never reached the marker");
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["rss_mb"] = static_cast<double>(last.rssKb) / 1024.0;
    state.counters["rss_peak_mb"] = static_cast<double>(last.peakKb) / 1024.0;
}

void Exit(benchmark::State& state, std::string args, bool headless) {
    const std::string data = DataDirWithTermsAccepted().string();
    for (auto _ : state) {
        const Launch l = LaunchUntil(args + " --data-dir " + data, "start popup of level", headless, true);
        if (l.exitSeconds < 0) {
            state.SkipWithError("the game did not stop on SIGTERM");
            return;
        }
        state.SetIterationTime(l.exitSeconds);
    }
}

constexpr const char* kStartPopup = "start popup of level";
constexpr const char* kDemoLoaded = "scene 'Demo' loaded";

BENCHMARK_CAPTURE(ColdStart, GameWindowed, std::string(""), kStartPopup, false)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(ColdStart, GameHeadless, std::string("--headless"), kStartPopup, true)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(ColdStart, DemoWindowed, std::string("--demo-scene"), kDemoLoaded, false)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(ColdStart, DemoHeadless, std::string("--demo-scene --headless"), kDemoLoaded, true)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(Exit, GameWindowed, std::string(""), false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(Exit, GameHeadless, std::string("--headless"), true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The game scene in this process, headless, at its start popup.
class GameInProcess {
  public:
    GameInProcess() {
        engine::SceneLoader::LoadScene("Game");
        for (int i = 0; i < 10; ++i) engine::Engine::Instance().Tick();
    }

  private:
    static std::string Quiet() {
        engine::Log::SetLevel("error");
        return DataDirWithTermsAccepted().string();
    }
    benchsupport::BootedGame _game{Quiet()};
};

void LevelRestart(benchmark::State& state) {
    GameInProcess game;
    for (auto _ : state) {
        game::EventManager::Invoke(game::MainEnumEvent::Restart);
        state.PauseTiming();
        engine::Engine::Instance().Tick();  // the old level's deferred clean-up and the popup
        state.ResumeTiming();
    }
}
BENCHMARK(LevelRestart)->Unit(benchmark::kMillisecond)->Iterations(30);

void LevelSwitch(benchmark::State& state) {
    GameInProcess game;
    for (auto _ : state) {
        game::LevelManager::LoadNextLevel();
        state.PauseTiming();
        engine::Engine::Instance().Tick();
        if (game::LevelManager::CurrentLevelIndex() > 3) game::LevelManager::ResetRunState();
        state.ResumeTiming();
    }
}
BENCHMARK(LevelSwitch)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
