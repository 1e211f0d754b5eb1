// Twenty casters from the shipped template around an immortal target, casting orbs from the
// pools, beside the same twenty standing without a fight: the difference of the frames is the
// weapons' and projectiles' own work. The physics step is run by hand after each frame and timed
// apart (it includes the orbs' trigger contacts). The spell is sped up so that about a hundred
// orbs are in flight at once. Counters: the frame without physics, the physics step, orbs in
// flight, effects out, and heap allocations per frame (the counting operator new of bench/support).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "game/GameTypes.h"
#include "game/combat/AIConfig.h"
#include "game/combat/EnemyAddons.h"
#include "game/flow/LevelManager.h"
#include "support/AllocationCounter.h"
#include "support/BootedGame.h"

using namespace engine;
using namespace game;

namespace {

constexpr int kCasters = 20;

class CasterArena {
  public:
    explicit CasterArena(bool fighting) {
        _data = std::filesystem::temp_directory_path() / "ss_bench_spells";
        std::filesystem::create_directories(_data);
        _game = std::make_unique<benchsupport::BootedGame>(_data.string());

        // Quicker and slower orbs than the game's, so that a hundred fly at once.
        AIConfig* config = AIConfig::Instance();
        auto& stats =
            dynamic_cast<SimpleSpellData&>(*config->MutableRangeEnemySpell().MutableData()).MutableStats();
        _saved = stats;
        stats.SetShotDelay(0.45f);
        stats.SetShotSpeed(4.0f);

        SceneLoader::CreateScene("BenchSpells");
        SceneObject* floor = SceneObject::Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->GetTransform()->SetLocalScale({60, 1, 60});
        floor->SetLayer(3);
        floor->AddComponent<BoxCollider>();
        SceneObject* t = SceneObject::Create("Target");
        t->SetActive(false);
        t->AddComponent<Rigidbody>()->SetIsKinematic(true);
        t->AddComponent<CapsuleCollider>()->SetCenter({0, 0.9f, 0});
        auto* d = t->AddComponent<Damageable>();
        d->SetTeamField(Damageable::Team::Player);
        d->SetIsImmortal(true);
        t->SetActive(true);

        auto* prefab = Resources::Load<SceneObject>("Prefabs/Enemies/Caster");
        for (int i = 0; i < kCasters; ++i) {
            // An arc ahead of the target, 12 m away, every caster facing it.
            const float a = -1.2f + 2.4f * static_cast<float>(i) / (kCasters - 1);
            const Vector3 at(std::sin(a) * 12.0f, 0, std::cos(a) * 12.0f);
            SceneObject* go = Instantiate(prefab, at, Quat::LookRotation(-at));
            go->GetComponent<RangeAttackEnemy>()->SetWindUpTime(0.1f);
            auto* e = go->GetComponent<Enemy>();
            e->Init();
            if (fighting) e->TurnOnLogic();
        }
        Physics::SetAutoSimulation(false);
    }
    ~CasterArena() {
        Physics::SetAutoSimulation(true);
        auto& stats =
            dynamic_cast<SimpleSpellData&>(*AIConfig::Instance()->MutableRangeEnemySpell().MutableData())
                .MutableStats();
        stats = _saved;
        _game.reset();
        std::filesystem::remove_all(_data);
    }
    // One frame, then the physics steps it took; returns (frame ms, physics ms).
    std::pair<double, double> Frame() {
        const double fixed0 = Time::FixedTime();
        const auto t0 = std::chrono::steady_clock::now();
        Engine::Instance().Tick();
        const auto t1 = std::chrono::steady_clock::now();
        const int steps =
            static_cast<int>(std::lround((Time::FixedTime() - fixed0) / Time::FixedDeltaTime()));
        for (int i = 0; i < steps; ++i) Physics::Simulate(Time::FixedDeltaTime());
        const auto t2 = std::chrono::steady_clock::now();
        return {std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count()};
    }
    static int InFlight() {
        std::vector<SimpleProjectile*> all;
        FindAll(all);
        return static_cast<int>(all.size());
    }

  private:
    std::filesystem::path _data;
    std::unique_ptr<benchsupport::BootedGame> _game;
    StatBase _saved;
};

// state.range(0): 1 the casters fight, 0 they stand.
void BM_Casters(benchmark::State& state) {
    CasterArena arena(state.range(0) != 0);
    // Long enough for the pools to fill and the flights to reach their steady number.
    for (int i = 0; i < 60 * 8; ++i) arena.Frame();
    if (std::getenv("SS_TRACE_ALLOCS")) {
        bench::TraceAllocations(true);
        for (int i = 0; i < 30; ++i) arena.Frame();
        bench::TraceAllocations(false);
    }
    long allocs = 0;
    double frameMs = 0, physicsMs = 0, flying = 0;
    int64_t frames = 0, samples = 0;
    for (auto _ : state) {
        const long a0 = bench::Allocations();
        auto [f, p] = arena.Frame();
        allocs += bench::Allocations() - a0;
        frameMs += f;
        physicsMs += p;
        if (++frames % 30 == 0) {
            flying += CasterArena::InFlight();
            ++samples;
        }
    }
    const double n = static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["frame_ms"] = frameMs / n;
    state.counters["physics_ms"] = physicsMs / n;
    state.counters["orbs_in_flight"] = flying / static_cast<double>(std::max<int64_t>(samples, 1));
    state.counters["objects_out_of_pools"] = SpellObjectPool::InUse();
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
}

}  // namespace

BENCHMARK(BM_Casters)->ArgNames({"fighting"})->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);
