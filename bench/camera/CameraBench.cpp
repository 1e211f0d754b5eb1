// Costs of the camera phase and of input handling, side by side.
#include <benchmark/benchmark.h>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraModule.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/FramingFollow.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"

using namespace engine;

namespace {

// One brain choosing among N virtual cameras with a framing body each, with or without noise.
void BM_BrainUpdate(benchmark::State& state) {
    RegisterCoreTypes();
    RegisterRenderTypes();
    RegisterCameraTypes();
    Engine::Instance().Initialize({});
    SceneLoader::CreateScene("Bench");
    SceneObject* out = SceneObject::Create("Main Camera");
    out->AddComponent<Camera>();
    auto* brain = out->AddComponent<CameraBrain>();
    brain->SetUpdateMethod(CameraBrain::UpdateMethod::ManualUpdate);
    Transform* target = SceneObject::Create("Target")->GetTransform();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* v = SceneObject::Create("Vcam")->AddComponent<VirtualCamera>();
        v->SetPriority(i == n / 2 ? 100 : i);
        v->SetFollow(target);
        v->SetLookAt(target);
        v->GetSceneObject()->AddComponent<FramingFollow>();
        if (state.range(1)) v->GetSceneObject()->AddComponent<CameraNoise>();
    }
    float x = 0;
    for (auto _ : state) {
        target->SetPosition({x += 0.01f, 0, 0});
        brain->UpdateBrain(1.0f / 60);
        benchmark::DoNotOptimize(out->GetTransform()->Position());
    }
    Engine::Instance().Shutdown();
}
// Args: virtual cameras, noise on the cameras (0/1).
BENCHMARK(BM_BrainUpdate)->Args({1, 0})->Args({64, 0})->Args({1, 1})->Args({64, 1});

// One frame of a drag: a press, 16 moves and a release, then the reads a HUD makes.
void BM_InputFrame(benchmark::State& state) {
    Input::Reset();
    SDL_Event events[18]{};
    events[0].type = SDL_FINGERDOWN;
    for (int i = 1; i < 17; ++i) {
        events[i].type = SDL_FINGERMOTION;
        events[i].tfinger.x = static_cast<float>(i) / 20;
    }
    events[17].type = SDL_FINGERUP;
    for (auto _ : state) {
        Input::BeginFrame();
        for (const SDL_Event& e : events) Input::HandleEvent(e);
        benchmark::DoNotOptimize(Input::GetMouseButtonDown(0) + Input::TouchCount() +
                                 Input::MousePosition().x + Input::GetButton("Fire 1"));
    }
}
BENCHMARK(BM_InputFrame);

}  // namespace

BENCHMARK_MAIN();
