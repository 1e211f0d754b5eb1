// Fifty enemies from the brawler template in a 40 x 40 m arena walking to a target and
// re-planning every 0.5 s, against the same scene with the enemies standing. The physics step is
// switched off in the timed frames so the figures are the enemies' own work (walking, planning,
// re-planning routines, animation state changes); a variant with physics shows the whole frame.
// Counters: plans per simulated second, the worst frame, and heap allocations per frame (counted by
// the replaced global operator new of bench/support).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "game/GameTypes.h"
#include "game/combat/AIFollowPlayer.h"
#include "game/combat/CloseCombatEnemy.h"
#include "game/combat/Enemy.h"
#include "game/flow/LevelManager.h"
#include "support/AllocationCounter.h"
#include "support/BootedGame.h"

using namespace engine;
using namespace game;

namespace {

constexpr int kEnemies = 50;

class Arena {
  public:
    explicit Arena(bool walking) {
        _data = std::filesystem::temp_directory_path() / "ss_bench_combat";
        std::filesystem::create_directories(_data);
        _game = std::make_unique<benchsupport::BootedGame>(_data.string());

        SceneLoader::CreateScene("BenchArena");
        SceneObject* floor = SceneObject::Create("Floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->GetTransform()->SetLocalScale({40, 1, 40});
        floor->AddComponent<BoxCollider>();
        // A few pillars, so the paths have corners.
        for (int i = 0; i < 6; ++i) {
            SceneObject* p = SceneObject::Create("Pillar");
            p->GetTransform()->SetPosition({-10.0f + 4.0f * i, 1, (i % 2 ? 5.0f : -5.0f)});
            p->GetTransform()->SetLocalScale({1.5f, 2, 1.5f});
            p->AddComponent<BoxCollider>();
        }
        SceneObject::Create("Locator")->AddComponent<PhysicsEntityLocator>();
        SceneObject* t = SceneObject::Create("Target");
        _target = t->GetTransform();
        auto* d = t->AddComponent<Damageable>();
        d->SetTeamField(Damageable::Team::Player);
        d->SetIsImmortal(true);
        Physics::SyncTransforms();
        NavMesh::BakeScene();

        auto* prefab = Resources::Load<SceneObject>("Prefabs/Enemies/Brawler");
        for (int i = 0; i < kEnemies; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kEnemies;
            const float r = 12.0f + 6.0f * static_cast<float>(i % 5) / 4.0f;
            SceneObject* go =
                Instantiate(prefab, Vector3(std::cos(a) * r, 0, std::sin(a) * r), Quaternion(1, 0, 0, 0));
            auto* e = go->GetComponent<Enemy>();
            e->Walker()->SetTargetType(AIFollowPlayer::TargetType::NearestEnemy);
            // The target is immortal and strikes never land: the walkers keep walking and re-planning.
            go->GetComponent<CloseCombatEnemy>()->SetEnabled(false);
            e->Init();
            if (walking) e->TurnOnLogic();
            _enemies.push_back(e);
        }
    }
    const std::vector<Enemy*>& Enemies() const { return _enemies; }
    ~Arena() {
        _game.reset();
        std::filesystem::remove_all(_data);
    }
    // The target circles the middle, so that re-planned paths change.
    void Frame() {
        _t += 1.0f / 60.0f;
        _target->SetPosition({std::cos(_t * 0.3f) * 2.0f, 0, std::sin(_t * 0.3f) * 2.0f});
        Engine::Instance().Tick();
    }

  private:
    std::filesystem::path _data;
    std::unique_ptr<benchsupport::BootedGame> _game;
    Transform* _target = nullptr;
    std::vector<Enemy*> _enemies;
    float _t = 0;
};

// state.range(0): 0 standing, 1 walking; state.range(1): 1 with the physics step.
void BM_Arena(benchmark::State& state) {
    const bool walking = state.range(0) != 0;
    const bool physics = state.range(1) != 0;
    Arena arena(walking);
    Physics::SetAutoSimulation(physics);
    for (int i = 0; i < 120; ++i) arena.Frame();  // the walkers are on their way
    const uint64_t plans0 = AIFollowPlayer::PlanCount;
    const long alloc0 = bench::Allocations();
    double worst = 0;
    int64_t frames = 0;
    uint64_t mostPlans = 0;
    for (auto _ : state) {
        const uint64_t before = AIFollowPlayer::PlanCount;
        const auto t0 = std::chrono::steady_clock::now();
        arena.Frame();
        mostPlans = std::max(mostPlans, AIFollowPlayer::PlanCount - before);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
        ++frames;
    }
    const double seconds = static_cast<double>(frames) / 60.0;
    state.counters["plans_per_s"] = static_cast<double>(AIFollowPlayer::PlanCount - plans0) / seconds;
    state.counters["worst_frame_ms"] = worst;
    state.counters["most_plans_in_a_frame"] = static_cast<double>(mostPlans);
    state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - alloc0) /
                                         static_cast<double>(std::max<int64_t>(frames, 1));
    Physics::SetAutoSimulation(true);
}

// The walkers' own work alone, called directly: one physics step of all fifty (placing the
// bodies along their paths), and one plan of all fifty.
void BM_WalkerSteps(benchmark::State& state) {
    Arena arena(true);
    Physics::SetAutoSimulation(false);
    for (int i = 0; i < 60; ++i) arena.Frame();
    std::vector<AIFollowPlayer*> walkers;
    for (Enemy* e : arena.Enemies()) walkers.push_back(e->Walker());
    const long alloc0 = bench::Allocations();
    int64_t n = 0;
    for (auto _ : state) {
        for (AIFollowPlayer* w : walkers) w->EachPhysicsStep();
        ++n;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::Allocations() - alloc0) / static_cast<double>(n);
    Physics::SetAutoSimulation(true);
}

void BM_WalkerPlans(benchmark::State& state) {
    Arena arena(true);
    Physics::SetAutoSimulation(false);
    for (int i = 0; i < 60; ++i) arena.Frame();
    std::vector<AIFollowPlayer*> walkers;
    for (Enemy* e : arena.Enemies()) walkers.push_back(e->Walker());
    const long alloc0 = bench::Allocations();
    int64_t n = 0;
    for (auto _ : state) {
        for (AIFollowPlayer* w : walkers) w->Calculate();
        ++n;
    }
    state.counters["allocs_per_plan"] =
        static_cast<double>(bench::Allocations() - alloc0) / static_cast<double>(n * kEnemies);
    state.SetItemsProcessed(n * kEnemies);
    Physics::SetAutoSimulation(true);
}

}  // namespace

BENCHMARK(BM_WalkerSteps)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkerPlans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Arena)
    ->ArgNames({"walking", "physics"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
