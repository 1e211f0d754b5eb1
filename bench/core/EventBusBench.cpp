// A raise on the bus against a plain loop over the same number of std::functions calling the same
// things, and the heap allocations a raise makes (counted by the replaced global operator new
// below). Two kinds of handler, each measured on both sides: a member function bound at run time
// (how the game subscribes) and a lambda.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "game/core/events/EventDisposal.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "support/AllocationCounter.h"

namespace {

struct Counter {
    int hits = 0;
    void OnHit() { benchmark::DoNotOptimize(++hits); }
};

void Report(benchmark::State& state, long before) {
    state.counters["allocs_per_raise"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}

// The member function to call, hidden from the optimiser as a subscription made elsewhere is.
using Method = void (Counter::*)();
Method HitMethod() {
    Method m = &Counter::OnHit;
    benchmark::DoNotOptimize(m);
    return m;
}

void BM_BusRaise(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Counter> counters(static_cast<size_t>(n));
    game::EventDisposal disposal;
    const Method m = HitMethod();
    for (Counter& c : counters) disposal.Add(game::EventManager::Add(game::MainEnumEvent::Win, &c, m));
    game::EventManager::Invoke(game::MainEnumEvent::Win);  // the first raise numbers the key
    const long before = bench::Allocations();
    for (auto _ : state) game::EventManager::Invoke(game::MainEnumEvent::Win);
    Report(state, before);
}

void BM_StdFunctionLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Counter> counters(static_cast<size_t>(n));
    std::vector<std::function<void()>> fns;
    const Method m = HitMethod();
    for (Counter& c : counters) fns.emplace_back([&c, m] { (c.*m)(); });
    const long before = bench::Allocations();
    for (auto _ : state)
        for (const auto& f : fns) f();
    Report(state, before);
}

void BM_BusRaiseLambda(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Counter> counters(static_cast<size_t>(n));
    game::EventDisposal disposal;
    for (Counter& c : counters)
        disposal.Add(game::EventManager::Add(
            game::MainEnumEvent::Win, game::EventManager::VoidHandler::FromCallable([&c] { c.OnHit(); })));
    game::EventManager::Invoke(game::MainEnumEvent::Win);
    const long before = bench::Allocations();
    for (auto _ : state) game::EventManager::Invoke(game::MainEnumEvent::Win);
    Report(state, before);
}

void BM_StdFunctionLoopLambda(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Counter> counters(static_cast<size_t>(n));
    std::vector<std::function<void()>> fns;
    for (Counter& c : counters) fns.emplace_back([&c] { c.OnHit(); });
    const long before = bench::Allocations();
    for (auto _ : state)
        for (const auto& f : fns) f();
    Report(state, before);
}

void BM_BusRaiseTextKey(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Counter> counters(static_cast<size_t>(n));
    game::EventDisposal disposal;
    for (Counter& c : counters) disposal.Add(game::EventManager::Add("SegmentDone", &c, &Counter::OnHit));
    const long before = bench::Allocations();
    for (auto _ : state) game::EventManager::Invoke("SegmentDone");
    Report(state, before);
}

// A handler that re-enters the bus during every raise: raises another key, removes a neighbour
// and puts it back (straight on the event object: a subscription's handle allocates by design).
struct Churner {
    Counter* other = nullptr;
    void OnHit() {
        game::EventManager::Invoke(game::LevelEnum::EndPlayerItems);
        auto* e = game::SingleEventHandler::singleEvents();
        e->Remove("SetNextStage", game::EventManager::VoidHandler(other, &Counter::OnHit));
        e->Add("SetNextStage", game::EventManager::VoidHandler(other, &Counter::OnHit));
    }
};

void BM_BusRaiseWithChurn(benchmark::State& state) {
    Counter c;
    Churner churner{&c};
    game::EventDisposal disposal;  // the benchmark runs several times: leave the lists as found
    disposal.Add(game::EventManager::Add(game::LevelEnum::SetNextStage, &churner, &Churner::OnHit));
    disposal.Add(game::EventManager::Add(game::LevelEnum::SetNextStage, &c, &Counter::OnHit));
    disposal.Add(game::EventManager::Add(game::LevelEnum::EndPlayerItems, &c, &Counter::OnHit));
    // Let the list reach its capacity first.
    for (int i = 0; i < 8; ++i) game::EventManager::Invoke(game::LevelEnum::SetNextStage);
    const long before = bench::Allocations();
    for (auto _ : state) game::EventManager::Invoke(game::LevelEnum::SetNextStage);
    Report(state, before);
}

}  // namespace

BENCHMARK(BM_BusRaise)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_BusRaiseLambda)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_StdFunctionLoopLambda)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_BusRaiseTextKey)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_BusRaiseWithChurn);
BENCHMARK_MAIN();
