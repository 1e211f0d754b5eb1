// Costs of the suction gameplay, measured side by side in one run:
//   BM_SegmentFrame/1 vs /0   a frame of a segment with 40 props and 8 enemies while the gun sucks
//                             and fires without pause, against the same segment with the gun idle;
//                             the difference is what the gameplay code costs per frame
//   BM_AimingAllocations/1 vs /0   heap allocations per frame while a finger drags the aim and the
//                             suction area sweeps empty ground (no capture, no shot), against the
//                             same drag over an ended game
//   BM_CaptureShotHitAllocations   allocations per capture (wait, flight, storing), per shot and
//                             per hit
//   BM_SmoothRoute/15, /30    smoothing a straight route of 15 or 30 m at the default 0.1 m
//                             subdivision, against BM_StoredRoute: the first query of a route whose
//                             smoothed points came with the level
// Allocations are counted by the replaced global operator new of bench/support.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/combat/DamageCollider.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/entities/SuctionEntityEnemy.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerRotationControl.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "game/movement/PathProviders.h"
#include "support/AllocationCounter.h"
#include "support/BootedGame.h"

namespace {

using namespace engine;
using namespace game;

// The engine as a headless run starts it, without drawing: rendering is not gameplay.
struct World {
    World() {
        // Drawn by a headless renderer, like a headless run.
        booted = std::make_unique<benchsupport::BootedGame>("/tmp/ss_bench_gameplay");
        SceneLoader::CreateScene("Bench");
        auto* cam = SceneObject::Create("Main Camera");
        cam->AddComponent<Camera>()->SetNearClipPlane(0.05f);
        cam->AddComponent<CameraBrain>()->SetUpdateMethod(CameraBrain::UpdateMethod::ManualUpdate);
        cam->AddComponent<VirtualCameraUpdater>();
        auto* game = SceneObject::Create("Game");
        game->AddComponent<GameStateHandler>();
        game->AddComponent<InputHandler>();
        auto* ground = SceneObject::Create("Ground");
        ground->SetLayer(3);
        ground->GetTransform()->SetPosition({0, -0.5f, 10});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 60});
        player = Instantiate(Resources::Load<Prefab>("Prefabs/Player/Player")->Root());
        player->GetComponent<Player>()->GetDamageable()->SetIsImmortal(true);
        Instantiate(Resources::Load<Prefab>("Prefabs/HUD/HUD")->Root());
        controller = player->GetComponent<PlayerController>();
        controller->Init({0, 0, 0});
        weapon = controller->Weapon();
        Tick(2);
        NavMesh::BakeScene();
        EventManager::Invoke(GameStatesEM::StartGame);
        Tick(1);
    }
    ~World() { booted.reset(); }
    std::unique_ptr<benchsupport::BootedGame> booted;
    static void Tick(int n) {
        for (int i = 0; i < n; ++i) Engine::Instance().Tick();
    }
    SuctionProps* Prop(int i) {
        static const char* kinds[] = {"Crate", "Barrel",   "TrafficCone", "Ball",
                                      "Brick", "PaintCan", "Tyre",        "OilDrum"};
        auto* prefab = Resources::Load<Prefab>(std::string("Prefabs/Props/") + kinds[i % 8]);
        const Vector3 at{-3.0f + static_cast<float>(i % 8) * 0.85f, 0.4f,
                         3.0f + static_cast<float>(i / 8) * 1.1f};
        auto* p = Instantiate(prefab->Root(), at, Quat::Identity())->GetComponent<SuctionProps>();
        p->Init(nullptr);
        return p;
    }
    Enemy* Foe(int i) {
        auto* prefab = Resources::Load<Prefab>(i % 2 ? "Prefabs/Enemies/Brawler" : "Prefabs/Enemies/Runner");
        SceneObject* go =
            Instantiate(prefab->Root(), {-3.5f + static_cast<float>(i), 0, 16}, Quat::Euler(0, 180, 0));
        go->AddComponent<SuctionEntityEnemy>();
        auto* e = go->GetComponent<Enemy>();
        e->Init();
        e->Damagable()->SetIsImmortal(true);  // they stay for the whole run
        e->TurnOnLogic();
        return e;
    }
    SceneObject* player = nullptr;
    PlayerController* controller = nullptr;
    SuctionWeapon* weapon = nullptr;
};

void BM_SegmentFrame(benchmark::State& state) {
    const bool cycling = state.range(0) != 0;
    World w;
    std::vector<Ref<SuctionProps>> props;
    for (int i = 0; i < 40; ++i) props.emplace_back(w.Prop(i));
    for (int i = 0; i < 8; ++i) w.Foe(i);
    World::Tick(30);
    auto* area = w.controller->Area();
    int frame = 0;
    for (auto _ : state) {
        if (cycling) {
            // The bot: suck from the floor until five are stored, then fire them all, forever.
            state.PauseTiming();
            for (auto& p : props)
                if (!p) p.Reset(w.Prop(static_cast<int>(&p - props.data())));
            state.ResumeTiming();
            if (w.weapon->Mode == SuctionWeapon::WeaponMode::SuckIn && w.weapon->AmmoCount() >= 5)
                w.weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::PushOut);
            else if (w.weapon->Mode == SuctionWeapon::WeaponMode::PushOut && !w.weapon->HasItems())
                w.weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::SuckIn);
            const float sweep = static_cast<float>(frame % 120) / 120.0f;
            w.controller->RotationControl()->SetTargetRotation(Quat::Euler(
                w.weapon->Mode == SuctionWeapon::WeaponMode::SuckIn ? 22.0f : 4.0f, -25 + 50 * sweep, 0));
        }
        World::Tick(1);
        ++frame;
    }
    (void)area;
    state.counters["frames"] = frame;
}
BENCHMARK(BM_SegmentFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1200);

// Arg 1: the game runs and the drag aims the suction area; arg 2: the same in push-out mode with an
// empty magazine (no area to move); arg 0: the same finger over an ended game, which the gameplay
// ignores (what the engine's input and interface cost alone).
void BM_AimingAllocations(benchmark::State& state) {
    World w;
    w.weapon->SwitchWeaponMode(state.range(0) == 2 ? SuctionWeapon::WeaponMode::PushOut
                                                   : SuctionWeapon::WeaponMode::SuckIn);
    if (state.range(0) == 0) EventManager::Invoke(GameStatesEM::EndGame);
    World::Tick(5);
    Vector2 p{270, 560};
    InputInjector::PointerDown(p);
    World::Tick(1);
    long allocations = 0, frames = 0, rayAllocations = 0;
    for (auto _ : state) {
        p.x = 200.0f + static_cast<float>(frames % 60) * 2.0f;
        InputInjector::PointerMove(p);
        const long before = bench::Allocations();
        World::Tick(1);
        allocations += bench::Allocations() - before;
        const long rayBefore = bench::Allocations();
        benchmark::DoNotOptimize(w.controller->ComputeAimPoint());
        rayAllocations += bench::Allocations() - rayBefore;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_per_aim_ray"] = static_cast<double>(rayAllocations) / static_cast<double>(frames);
}
BENCHMARK(BM_AimingAllocations)->Arg(1)->Arg(2)->Arg(0)->Iterations(600);

void BM_IdleFrameAllocations(benchmark::State& state) {
    World w;
    World::Tick(5);
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        const long before = bench::Allocations();
        World::Tick(1);
        allocations += bench::Allocations() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_IdleFrameAllocations)->Iterations(600);

void BM_CaptureShotHitAllocations(benchmark::State& state) {
    World w;
    World::Tick(5);
    long capture = 0, shot = 0, hit = 0, n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SuctionProps* prop = w.Prop(static_cast<int>(n));
        World::Tick(2);
        // Baseline of the frames the flight takes, measured on idle frames.
        long idle = bench::Allocations();
        World::Tick(25);
        idle = bench::Allocations() - idle;
        state.ResumeTiming();
        long before = bench::Allocations();
        prop->StartCapture(w.controller->Area()->ItemFound);
        World::Tick(25);  // 0.25 s wait: the entity's routine, not yet stored
        w.weapon->TrySuckItem(prop);
        World::Tick(25);  // the flight and the storing
        capture += bench::Allocations() - before - 2 * idle;
        w.weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::PushOut);
        World::Tick(50);  // any cooldown over
        w.weapon->SwitchWeaponMode(SuctionWeapon::WeaponMode::SuckIn);
        before = bench::Allocations();
        w.weapon->Shoot({0, 1, 20});
        shot += bench::Allocations() - before;
        before = bench::Allocations();
        prop->GetDamageCollider()->DamageDealed.Invoke(prop->GetTransform()->Position());
        hit += bench::Allocations() - before;
        World::Tick(2);
        ++n;
    }
    state.counters["allocs_per_capture"] = static_cast<double>(capture) / static_cast<double>(n);
    state.counters["allocs_per_shot"] = static_cast<double>(shot) / static_cast<double>(n);
    state.counters["allocs_per_hit"] = static_cast<double>(hit) / static_cast<double>(n);
}
BENCHMARK(BM_CaptureShotHitAllocations)->Iterations(20)->Unit(benchmark::kMillisecond);

struct RouteWorld {
    RouteWorld() {
        RegisterAllTypes();
        EngineOptions eo;
        Engine::Instance().Initialize(eo);
        SceneLoader::CreateScene("Routes");
    }
    ~RouteWorld() { Engine::Instance().Shutdown(); }
};

void BM_SmoothRoute(benchmark::State& state) {
    RouteWorld w;
    const float length = static_cast<float>(state.range(0));
    auto* inner = SceneObject::Create("Raw")->AddComponent<PositionsProvider>();
    inner->_targetPositions = {{0, 0, 0}, {0, 0, length * 0.5f}, {0, 0, length}};
    auto* router = SceneObject::Create("Router")->AddComponent<SmoothPathRouter>();
    router->_provider = inner;
    for (auto _ : state) {
        router->SmoothPath();
        benchmark::DoNotOptimize(router->SmoothedPoints().data());
    }
    state.counters["points"] = static_cast<double>(router->SmoothedPoints().size());
}
BENCHMARK(BM_SmoothRoute)->Arg(15)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_StoredRoute(benchmark::State& state) {
    RouteWorld w;
    auto* inner = SceneObject::Create("Raw")->AddComponent<PositionsProvider>();
    inner->_targetPositions = {{0, 0, 0}, {0, 0, 7.5f}, {0, 0, 15}};
    auto* source = SceneObject::Create("Source")->AddComponent<SmoothPathRouter>();
    source->_provider = inner;
    source->SmoothPath();
    const std::vector<Vector3> stored = source->SmoothedPoints();
    for (auto _ : state) {
        state.PauseTiming();
        auto* router = SceneObject::Create("Loaded")->AddComponent<SmoothPathRouter>();
        router->_provider = inner;
        router->_parsedPoints = stored;  // as a level file brings them
        state.ResumeTiming();
        benchmark::DoNotOptimize(router->IsCompleted(0));
        state.PauseTiming();
        Object::DestroyImmediate(router->GetSceneObject());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoredRoute)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
