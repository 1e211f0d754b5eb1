// Engine core costs that the game leans on: a frame where only some components have a per-frame
// hook, and a frame where 10,000 timed routines resume at once. Each pair is measured side by side.
#include <benchmark/benchmark.h>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace {

class Ticker : public engine::Behaviour {
  public:
    SS_CLASS(Ticker, engine::Behaviour)
    SS_FIELDS()
    int ticks = 0;

  private:
    void EachFrame() override { benchmark::DoNotOptimize(++ticks); }
};

// Overrides no per-frame hook: the engine must not schedule it.
class Quiet : public engine::Behaviour {
  public:
    SS_CLASS(Quiet, engine::Behaviour)
    SS_FIELDS()
};

class Owner : public engine::Behaviour {
  public:
    SS_CLASS(Owner, engine::Behaviour)
    SS_FIELDS()
    static engine::Routine Wait(float seconds) {
        for (;;) co_await engine::WaitSeconds(seconds);
    }
};

struct EngineScope {
    EngineScope() {
        engine::RegisterCoreTypes();
        engine::EngineOptions o;
        engine::Engine::Instance().Initialize(o);
        engine::SceneLoader::CreateScene("Bench");
    }
    ~EngineScope() { engine::Engine::Instance().Shutdown(); }
};

constexpr int kHooked = 10000;

// 10,000 objects, each with one hooked component and `quietPerObject` components without hooks.
void FrameWithHooks(benchmark::State& state, int quietPerObject) {
    EngineScope scope;
    for (int i = 0; i < kHooked; ++i) {
        engine::SceneObject* go = engine::SceneObject::Create("o");
        go->AddComponent<Ticker>();
        for (int q = 0; q < quietPerObject; ++q) go->AddComponent<Quiet>();
    }
    engine::Engine::Instance().Tick();  // starts run once
    for (auto _ : state) engine::Engine::Instance().Tick();
    state.counters["components"] = kHooked * (1 + quietPerObject);
    state.counters["scheduled"] = static_cast<double>(engine::Engine::Instance().UpdateListSize());
}

void BM_Frame_10kHookedAlone(benchmark::State& state) {
    FrameWithHooks(state, 0);
}
// 10,000 hooked among 100,000 components, interleaved (transforms not counted).
void BM_Frame_10kHookedAmong100k(benchmark::State& state) {
    FrameWithHooks(state, 9);
}

void BM_Frame_Empty(benchmark::State& state) {
    EngineScope scope;
    engine::SceneObject::Create("o")->AddComponent<Owner>();
    engine::Engine::Instance().Tick();
    for (auto _ : state) engine::Engine::Instance().Tick();
}

// Every frame all 10,000 routines' waits (1 ms, shorter than a frame) run out and they resume.
void BM_Frame_10kRoutinesResume(benchmark::State& state) {
    EngineScope scope;
    auto* owner = engine::SceneObject::Create("o")->AddComponent<Owner>();
    for (int i = 0; i < 10000; ++i) owner->StartRoutine(Owner::Wait(0.001f));
    engine::Engine::Instance().Tick();
    for (auto _ : state) engine::Engine::Instance().Tick();
    state.counters["routines"] = static_cast<double>(engine::internal::RoutineScheduler::Instance().Count());
}

// The same 100,000 components, the hooked ones created first (apart in memory from the rest):
// separates the engine's per-frame work from the cache misses of a scattered heap.
void BM_Frame_10kHookedThen90kQuiet(benchmark::State& state) {
    EngineScope scope;
    for (int i = 0; i < kHooked; ++i) engine::SceneObject::Create("o")->AddComponent<Ticker>();
    for (int i = 0; i < kHooked; ++i) {
        engine::SceneObject* go = engine::SceneObject::Create("q");
        for (int q = 0; q < 8; ++q) go->AddComponent<Quiet>();
    }
    engine::Engine::Instance().Tick();
    for (auto _ : state) engine::Engine::Instance().Tick();
    state.counters["scheduled"] = static_cast<double>(engine::Engine::Instance().UpdateListSize());
}

}  // namespace

BENCHMARK(BM_Frame_10kHookedAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_10kHookedAmong100k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Empty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_10kRoutinesResume)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_10kHookedThen90kQuiet)->Unit(benchmark::kMicrosecond);
