// The cost of a write-through save: the same calls on the file-backed store (WAL,
// synchronous=NORMAL) and on an in-memory SQLite store, side by side. Argument 0 = file,
// 1 = memory. Each save is one committed write; the median of the repetitions is the figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/prefs/Preferences.h"
#include "game/persistence/PersistenceModule.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/VariableData.h"
#include "game/persistence/VariableTracker.h"

namespace {

// Measures saves and reads through the game's save layer, with preferences kept either in a
// temporary directory or in memory. Each benchmark first constructs a Store, which opens the
// backend chosen by the argument and resets the tracker. The timed calls never receive that
// object: they work on process-wide state, so one Store should be alive at a time. Its destructor
// closes the preferences before deleting the directory.
class Store {
  public:
    explicit Store(int64_t kind) {
        // A Store is made for each benchmark run, but types and asset roots belong to the process;
        // the static initializer sets them up on the first construction only.
        static bool registered = [] {
            engine::RegisterCoreTypes();
            game::RegisterPersistenceTypes();
            engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
            return true;
        }();
        (void)registered;
        if (kind == 0) {
            // mkdtemp replaces the X's in place, so it needs a writable string, and tmpl holds the
            // real directory name afterwards.
            std::string tmpl = (std::filesystem::temp_directory_path() / "ss-bench-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) std::abort();
            _dir = tmpl;
            engine::Preferences::Open(_dir);
        } else {
            engine::Preferences::UseStore(engine::PreferenceStore::OpenInMemory());
        }
        game::VariableTracker::Reset();
    }
    ~Store() {
        game::VariableTracker::Reset();
        engine::Preferences::Close();
        // The path stays empty for the in-memory store. With an error code, a failed removal is
        // ignored instead of throwing out of the destructor.
        if (!_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(_dir, ec);
        }
    }

  private:
    std::string _dir;
};

void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "file" : "memory");
}

void BM_SaveInt(benchmark::State& state) {
    Store store(state.range(0));
    int i = 0;
    // The increment makes every save carry a new value, so no write repeats what is already
    // stored.
    for (auto _ : state) game::SaveSystem::Save("LevelIndex", ++i);
    Label(state);
}

void BM_SaveText(benchmark::State& state) {
    Store store(state.range(0));
    int i = 0;
    for (auto _ : state) game::SaveSystem::Save("PlaysCount", std::to_string(++i));
    Label(state);
}

void BM_SaveRecord(benchmark::State& state) {
    Store store(state.range(0));
    game::VariableData d("Enemy Kills");
    for (auto _ : state) {
        ++d.CurrentIntValue;
        game::SaveSystem::Save("Analytics.Enemy Kills", d);
    }
    Label(state);
}

void BM_TrackerAddValue(benchmark::State& state) {
    Store store(state.range(0));
    for (auto _ : state) game::VariableTracker::AddValue("Enemy Kills", 1);
    Label(state);
}

void BM_ReadInt(benchmark::State& state) {
    Store store(state.range(0));
    // Written before timing starts, so the loop looks up an existing entry.
    game::SaveSystem::Save("LevelIndex", 7);
    for (auto _ : state) benchmark::DoNotOptimize(game::SaveSystem::Load("LevelIndex", 0));
    state.SetItemsProcessed(state.iterations());
    Label(state);
}

// Registers fn for both backends and prints only the aggregates of five repetitions, the median
// among them.
#define SS_PREFS_BENCH(fn) \
    BENCHMARK(fn)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
SS_PREFS_BENCH(BM_SaveInt);
SS_PREFS_BENCH(BM_SaveText);
SS_PREFS_BENCH(BM_SaveRecord);
SS_PREFS_BENCH(BM_TrackerAddValue);
SS_PREFS_BENCH(BM_ReadInt);

}  // namespace

// Written out instead of using BENCHMARK_MAIN so the log level is set before any benchmark runs.
int main(int argc, char** argv) {
    engine::Log::SetLevel("warn");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
