// The game as the bot plays it, headless, on the heaviest level of the campaign: game seconds per
// wall second, frame CPU time (median, 99th percentile) with the shares of physics, gameplay,
// animation and render submission, heap allocations per frame in steady play, peak resident
// memory. Beside it, the same level with only physics and animation stepping: the floor the game
// code stands on. A scenario run, not a micro-benchmark; figures are printed as ratios of one run.
// Allocations count operator new and what Bullet's allocator takes from the heap. The last line
// sums it up:
//   game: frame median X us, p99 Y us, floor Z us, ratio R, bot share B %, allocations per frame N,
//   speed S x real time
//   bench_game [level index]   (default: the last main level)
// SS_BENCH_TRACE_FRAMES=N prints the call stack of every allocation in N steady frames to stderr
// (every 8th frame of steady play, or every SS_BENCH_TRACE_EVERY-th); scripts/alloc-stacks groups them by
// origin. SS_BENCH_FRAME_LOG=file writes one line per frame of play: frame, game time, frame us, physics us,
// allocations (finding the slow frames behind the 99th percentile).
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/devtools/BotPlayer.h"
#include "game/flow/AppSetup.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/player/PlayerController.h"
#include "support/AllocationCounter.h"
#include "support/BootedGame.h"

namespace {

using Clock = std::chrono::steady_clock;
double Now() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Time stamps around one phase of the frame: a first and a last subsystem of that phase.
struct PhaseClock {
    double total = 0, began = 0;
};
PhaseClock g_fixed, g_animate, g_render, g_ui, g_cameras;

long long g_bulletAllocations = 0;  // of all counted, those Bullet's allocator took from the heap
void* CountedAlloc(size_t n) {
    ++g_bulletAllocations;
    bench::CountAllocation();
    return std::malloc(n ? n : 1);
}
void CountedFree(void* p) {
    std::free(p);
}

// Physics owns the fixed step's time: the first probe marks before the physics phase, the physics
// probe (installed after the world's subsystem, in its phase) closes it.
class Probe : public engine::Subsystem {
  public:
    explicit Probe(bool first) : _first(first) {}
    const char* Name() const override { return _first ? "ProbeFirst" : "ProbeLast"; }
    void OnFixedStep(float) override {
        if (_first) Mark(g_fixed);
    }
    void OnAnimate(float) override { Mark(g_animate); }
    void OnCameraUpdate() override { Mark(g_cameras); }
    void OnUi() override { Mark(g_ui); }
    void OnRender() override { Mark(g_render); }

  private:
    void Mark(PhaseClock& c) const {
        if (_first)
            c.began = Now();
        else
            c.total += Now() - c.began;
    }
    bool _first;
};

class PhysicsProbe : public engine::Subsystem {
  public:
    const char* Name() const override { return "ProbePhysics"; }
    void OnFixedStep(float) override { g_fixed.total += Now() - g_fixed.began; }
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / "ss_bench_game";
    fs::remove_all(data);
    fs::create_directories(data);
    // Before the first body exists, so every block Bullet's allocator takes from the heap (slabs of
    // its pooled blocks, blocks too big for them) goes through the counter.
    engine::internal::SetBulletHeap(&CountedAlloc, &CountedFree);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto booted = std::make_unique<benchsupport::BootedGame>(data.string());
    engine::Engine& eng = engine::Engine::Instance();
    const engine::EngineOptions eo = eng.Options();
    // Around every other subsystem in each step of the frame.
    Probe first(true), last(false);
    PhysicsProbe physicsDone;
    eng.Install(first, engine::SubsystemPhase::Input);
    eng.Install(physicsDone, engine::SubsystemPhase::Physics);
    eng.Install(last, engine::SubsystemPhase::Audio);

    game::LevelsConfig* config = game::LevelsConfig::Instance();
    const int levels = config ? static_cast<int>(config->Tutorial.size() + config->Main.size()) : 1;
    const int level = argc > 1 ? std::atoi(argv[1]) : levels - 1;
    game::AppSetup::Init();
    game::LevelManager::OverrideStartLevel(level);
    engine::SceneLoader::LoadScene("Loader");
    game::BotPlayer* bot = game::BotPlayer::Install(false);

    // The whole game, frame by frame, until the bot's level ends.
    std::vector<double> frames;
    double playWall = 0, gameStart = -1;
    long long allocAtSteady = 0, bulletAtSteady = 0;
    int steadyFrames = 0;
    PhaseClock fixed0, anim0, render0, ui0, cam0;
    double bot0 = 0;
    // The floor: the same scene, only physics and animation stepping, taken once in the middle of
    // play (the bodies, enemies and props of a level in progress), then the game goes on.
    std::vector<double> floorFrames;
    const float step = static_cast<float>(eo.fixedFrameTime);
    const auto Floor = [&] {
        for (int f = 0; f < 600; ++f) {
            const double t0 = Now();
            engine::PhysicsSystem::Instance().OnFixedStep(step);
            engine::AnimationSystem::Instance().OnAnimate(step);
            floorFrames.push_back(Now() - t0);
        }
    };
    constexpr double kFloorAt = 20.0;  // game seconds into the level
    const char* traceEnv = std::getenv("SS_BENCH_TRACE_FRAMES");
    int traceFrames = traceEnv ? std::atoi(traceEnv) : 0;
    const char* everyEnv = std::getenv("SS_BENCH_TRACE_EVERY");  // every Nth frame (default 8)
    const int traceEvery = everyEnv && std::atoi(everyEnv) > 0 ? std::atoi(everyEnv) : 8;
    const char* frameLogPath = std::getenv("SS_BENCH_FRAME_LOG");
    FILE* frameLog = frameLogPath ? std::fopen(frameLogPath, "w") : nullptr;
    for (int f = 0; f < 200000 && !engine::Application::IsQuitRequested(); ++f) {
        const bool playing = gameStart >= 0 && !bot->Done();
        static const char* traceList = std::getenv("SS_BENCH_TRACE_LIST");  // " f1 f2 ... ": these frames
        char token[16];
        std::snprintf(token, sizeof token, " %d ", f);
        const bool listed = traceList && std::strstr(traceList, token);
        const bool trace = listed || (playing && traceFrames > 0 && f % traceEvery == 0 &&
                                      engine::Time::TimeSinceStart() - gameStart > 5.0);
        if (trace) {
            if (!listed) --traceFrames;
            std::fprintf(stderr, "=== frame %d\n", f);
            bench::TraceAllocations(true);
        }
        const long long a0 = bench::Allocations(), b0 = g_bulletAllocations;
        const double fixedBefore = g_fixed.total;
        const double t0 = Now();
        eng.Tick();
        const double dt = Now() - t0;
        if (trace) bench::TraceAllocations(false);
        if (gameStart < 0 && engine::FindFirst<game::PlayerController>() && !bot->Done()) {
            if (auto* s = game::GameStateHandler::Instance(); s && s->IsStarted()) {
                gameStart = engine::Time::TimeSinceStart();
                fixed0 = g_fixed, anim0 = g_animate, render0 = g_render, ui0 = g_ui, cam0 = g_cameras;
                bot0 = bot->BusySeconds();
            }
        }
        if (playing) {
            if (frameLog)
                std::fprintf(frameLog, "%d %.3f %.1f %.1f %lld\n", f,
                             engine::Time::TimeSinceStart() - gameStart, dt * 1e6,
                             (g_fixed.total - fixedBefore) * 1e6, bench::Allocations() - a0);
            frames.push_back(dt);
            playWall += dt;
            // Steady play: after the first seconds of the level (its first loads are over).
            if (engine::Time::TimeSinceStart() - gameStart > 5.0) {
                allocAtSteady += bench::Allocations() - a0;
                bulletAtSteady += g_bulletAllocations - b0;
                ++steadyFrames;
            }
        }
        if (bot->Done()) break;
        if (playing && floorFrames.empty() && engine::Time::TimeSinceStart() - gameStart > kFloorAt) Floor();
    }
    if (frameLog) std::fclose(frameLog);
    const double played = bot->GameSeconds();
    const double phys = g_fixed.total - fixed0.total, anim = g_animate.total - anim0.total,
                 rend = g_render.total - render0.total, ui = g_ui.total - ui0.total,
                 cams = g_cameras.total - cam0.total;
    const double botTime = bot->BusySeconds() - bot0;
    const double gameplay = playWall - phys - anim - rend - ui - cams - botTime;

    if (floorFrames.empty()) Floor();  // the level ended before the floor's moment
    double floorTotal = 0;
    for (double d : floorFrames) floorTotal += d;

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%s\n", bot->Line().c_str());
    std::printf("game seconds per wall second: %.0fx (%d frames, median frame %.1f us)\n",
                playWall > 0 ? played / playWall : 0.0, static_cast<int>(frames.size()),
                Percentile(frames, 0.5) * 1e6);
    std::printf(
        "physics and animation only, same scene: %.0fx (median frame %.1f us)\n",
        floorTotal > 0 ? static_cast<double>(floorFrames.size()) * eo.fixedFrameTime / floorTotal : 0.0,
        Percentile(floorFrames, 0.5) * 1e6);
    std::printf("frame CPU: median %.1f us, p99 %.1f us\n", Percentile(frames, 0.5) * 1e6,
                Percentile(frames, 0.99) * 1e6);
    const auto share = [&](double x) { return playWall > 0 ? 100.0 * x / playWall : 0.0; };
    std::printf(
        "shares: physics %.0f%%, gameplay %.0f%%, bot %.0f%%, animation %.0f%%, render submission %.0f%%, "
        "UI %.0f%%, cameras %.0f%%\n",
        share(phys), share(gameplay), share(botTime), share(anim), share(rend), share(ui), share(cams));
    const double allocsPerFrame = steadyFrames ? static_cast<double>(allocAtSteady) / steadyFrames : 0.0;
    std::printf("heap allocations per frame in steady play (operator new and Bullet): %.1f (%d frames)\n",
                allocsPerFrame, steadyFrames);
    std::printf("  of which Bullet's allocator: %.1f\n",
                steadyFrames ? static_cast<double>(bulletAtSteady) / steadyFrames : 0.0);
    std::printf("peak resident memory: %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    const double median = Percentile(frames, 0.5), floorMedian = Percentile(floorFrames, 0.5);
    std::printf(
        "game: frame median %.1f us, p99 %.1f us, floor %.1f us, ratio %.2f, bot share %.1f %%, "
        "allocations per frame %.1f, speed %.0f x real time\n",
        median * 1e6, Percentile(frames, 0.99) * 1e6, floorMedian * 1e6,
        floorMedian > 0 ? median / floorMedian : 0.0, share(botTime), allocsPerFrame,
        playWall > 0 ? played / playWall : 0.0);

    booted.reset();
    fs::remove_all(data);
    return 0;
}
