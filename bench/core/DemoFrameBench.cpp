// The headless demo as the app runs it: heap allocations per frame in steady state, and the time
// from launch to the first frame and from the last frame to exit of the real executable, with and
// without --demo-scene (side by side in one run).
//   SS_TRACE_ALLOCS=1 bench_core --benchmark_filter=DemoFrame   prints what allocates in 3 frames
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "support/AllocationCounter.h"
#include "support/BootedGame.h"

extern char** environ;

namespace {

// The start-up of a headless run of the demo.
struct DemoRun {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "ss-bench-demo";
    std::unique_ptr<benchsupport::BootedGame> game;
    DemoRun() {
        std::filesystem::create_directories(data);
        game = std::make_unique<benchsupport::BootedGame>(data.string());
        if (!engine::SceneLoader::LoadScene("Demo")) std::abort();
    }
    ~DemoRun() {
        game.reset();
        std::filesystem::remove_all(data);
    }
};

void BM_DemoFrame(benchmark::State& state) {
    DemoRun run;
    engine::Engine& eng = engine::Engine::Instance();
    for (int i = 0; i < 240; ++i) eng.Tick();  // past start-up, pools and caches at their size
    if (std::getenv("SS_TRACE_ALLOCS")) {
        bench::TraceAllocations(true);
        for (int i = 0; i < 3; ++i) {
            std::fprintf(stderr, "=== frame %d\n", i);
            eng.Tick();
        }
        bench::TraceAllocations(false);
    }
    const long before = bench::Allocations();
    for (auto _ : state) eng.Tick();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}

// One run of the executable: milliseconds from launch to the end of the first frame, and from the
// last frame (the "ran N frames" line) to the process's exit.
struct Launch {
    double toFirstFrame = 0, toExit = 0, total = 0;
};

Launch RunApp(bool demoFlag) {
    using Clock = std::chrono::steady_clock;
    const std::string exe = std::string(SS_BUILD_DIR) + "/app/suction-strike";
    const std::string data = (std::filesystem::temp_directory_path() / "ss-bench-launch").string();
    std::vector<std::string> args = {exe,           "--headless", "--frames",   "1",
                                     "--log-level", "debug",      "--data-dir", data};
    if (demoFlag) args.push_back("--demo-scene");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    Launch l;
    auto ms = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - t0).count(); };
    std::string buffered;
    char buf[4096];
    double ranAt = -1;
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        const auto now = Clock::now();
        buffered.append(buf, static_cast<size_t>(n));
        if (l.toFirstFrame == 0 && buffered.find("first frame done") != std::string::npos)
            l.toFirstFrame = ms(now);
        if (ranAt < 0 && buffered.find("ran 1 frames") != std::string::npos) ranAt = ms(now);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    l.total = ms(Clock::now());
    l.toExit = ranAt < 0 ? 0 : l.total - ranAt;
    return l;
}

void BM_LaunchFirstFrameExit(benchmark::State& state) {
    const bool demoFlag = state.range(0) != 0;
    Launch sum;
    for (auto _ : state) {
        Launch l = RunApp(demoFlag);
        sum.toFirstFrame += l.toFirstFrame;
        sum.toExit += l.toExit;
        sum.total += l.total;
    }
    const double k = static_cast<double>(state.iterations());
    state.counters["launch_to_first_frame_ms"] = sum.toFirstFrame / k;
    state.counters["last_frame_to_exit_ms"] = sum.toExit / k;
    state.counters["total_ms"] = sum.total / k;
    state.SetLabel(demoFlag ? "--demo-scene" : "default scene");
}

}  // namespace

BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LaunchFirstFrameExit)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
