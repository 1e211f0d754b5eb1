// CPU time of one frame of the renderer: N lit meshes, 2,000 particles and a UI of 200 quads,
// on the headless (null) renderer and on the GL renderer (SDL's offscreen driver when there is no
// display). Compare the rows of one run: Null vs Gl, and 500 vs 5,000 meshes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/app/Window.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

// Builds a fixed scene of meshes, particle systems and UI quads, then times whole frames of it on
// either backend. RunFrames opens a BenchScene, draws a few untimed frames and then loops over
// Frame, which steps the particles, submits the quads and renders. Open has to succeed before
// Frame is called, since it creates the renderer. The struct owns the mesh and materials and gives
// the scene's components raw pointers to them, so both must outlive the engine's scene.
struct BenchScene {
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<Mesh> mesh;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<UiVertex> quad;

    bool Open(bool gl, int meshes, std::string& error) {
        RegisterCoreTypes();
        RegisterRenderTypes();
        EngineOptions o;
        Engine::Instance().Initialize(o);
        SceneLoader::CreateScene("Bench");
        Screen::SetSize(540, 960);
        if (gl) {
            // A driver already named in the environment wins; otherwise offscreen is used. It must
            // be set before the window is created, when SDL picks its video driver.
            if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
            try {
                WindowOptions wo;
                wo.hidden = true;
                // With vsync on, SwapBuffers could wait for the display and the wait would count
                // as frame time.
                wo.vsync = false;
                window = Window::Create(wo);
                Window* w = window.get();
                // The callback keeps a plain pointer to the window, so the window has to outlive
                // the renderer.
                render = RenderSystem::CreateGl(w->IsGles(), [w] { return w->DrawableSize(); });
            } catch (const std::exception& e) {
                error = e.what();
                return false;
            }
        } else {
            render = RenderSystem::CreateHeadless();
        }
        render->SetSimulateParticles(false);  // stepped by the benchmark loop
        RenderSettings::SetFog(true);
        RenderSettings::SetFogStartDistance(20);
        RenderSettings::SetFogEndDistance(120);

        SceneObject* cam = SceneObject::Create("Camera");
        cam->GetTransform()->SetPosition({0, 25, -45});
        cam->GetTransform()->SetRotation(Quat::Euler(28, 0, 0));
        cam->AddComponent<Camera>()->SetFarClipPlane(300);
        SceneObject* sun = SceneObject::Create("Sun");
        sun->GetTransform()->SetRotation(Quat::Euler(50, 30, 0));
        sun->AddComponent<Light>();

        mesh = Mesh::CreateSphere(0.8f, 12, 8);
        for (Color c : {Color::Red(), Color::Green(), Color::Blue(), Color(1, 0.8f, 0.2f, 1)}) {
            auto m = std::make_unique<Material>();
            m->SetColor(c);
            materials.push_back(std::move(m));
        }
        // A grid in front of the camera, most of it in view.
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(meshes))));
        // The grid stays about 70 m wide whatever the count: 500 meshes give side 23 and spacing
        // 3.04 m, 5,000 give side 71 and 0.99 m. More meshes therefore means a denser view, not a
        // wider one.
        float spacing = 70.0f / static_cast<float>(side);
        for (int i = 0; i < meshes; ++i) {
            SceneObject* go = SceneObject::Create("Mesh");
            float x = (static_cast<float>(i % side) - side * 0.5f) * spacing;
            float z = static_cast<float>(i / side) * spacing;
            go->GetTransform()->SetPosition({x, 0.5f, z});
            go->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
            // Materials are dealt out in turn, so neighbours in a row differ while all meshes
            // share one sphere.
            go->AddComponent<MeshRenderer>()->SetSharedMaterial(
                materials[static_cast<size_t>(i) % materials.size()].get());
        }
        for (int i = 0; i < 4; ++i) {
            SceneObject* go = SceneObject::Create("Particles");
            go->GetTransform()->SetPosition({-15.0f + 10.0f * static_cast<float>(i), 2, 10});
            auto* ps = go->AddComponent<ParticleSystem>();
            // A 2 s lifetime at 250 per second levels out at 500 particles, which is also the cap;
            // four systems give the 2,000.
            ps->SetStartLifetime(2, 2);
            ps->SetRateOverTime(250);
            ps->SetMaxParticles(500);
            ps->SetStartSize(0.3f, 0.5f);
            ps->SetShape(ParticleSystem::ShapeType::Sphere, 1);
            ps->SetStartSpeed(1, 2);
            ps->Play();
            // 180 steps are 3 s of simulated time, longer than one lifetime, so the count has
            // levelled out before the first frame is timed.
            for (int s = 0; s < 180; ++s) ps->Simulate(1.0f / 60.0f);
        }
        for (int i = 0; i < 200; ++i) {
            // Ten columns and twenty rows: the last quad starts at (460, 865) and ends at (500,
            // 905), inside the 540 x 960 screen.
            float x = static_cast<float>(i % 10) * 50 + 10, y = static_cast<float>(i / 10) * 45 + 10;
            Color c(1, 1, 1, 0.8f);
            UiVertex a{{x, y}, {0, 0}, c}, b{{x + 40, y}, {1, 0}, c}, d{{x + 40, y + 40}, {1, 1}, c},
                e{{x, y + 40}, {0, 1}, c};
            // Two triangles sharing the diagonal from a to d. Frame relies on exactly six vertices
            // per quad when it walks this array.
            quad.insert(quad.end(), {a, b, d, a, d, e});
        }
        return true;
    }
    void Frame() {
        for (ParticleSystem* ps : ParticleSystem::AllSystems()) ps->Simulate(1.0f / 60.0f);
        // Each quad goes in with its own call, so a frame pays for 200 submissions rather than one
        // large batch.
        for (size_t i = 0; i < quad.size(); i += 6) RenderSettings::SubmitUi(&quad[i], 6, nullptr, nullptr);
        render->RenderFrame();
        // The headless renderer has no window, so there is nothing to swap.
        if (window) window->SwapBuffers();
    }
    ~BenchScene() {
        // The order matters: the engine shuts down while the renderer, mesh and materials still
        // exist, then the renderer goes before the window it draws to. Mesh and materials are
        // freed last, as members.
        Engine::Instance().Shutdown();
        render.reset();
        window.reset();
    }
};

void RunFrames(benchmark::State& state, bool gl) {
    BenchScene scene;
    std::string error;
    // On failure the benchmark is reported as skipped and returns before the timed loop; the
    // destructor still runs and copes with a window or renderer that was never made.
    if (!scene.Open(gl, static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) scene.Frame();  // uploads and first-use costs out of the way
    for (auto _ : state) scene.Frame();
    // These counters describe the last frame alone, not an average over the run.
    const auto& s = scene.render->LastStats();
    state.counters["drawn"] = static_cast<double>(s.drawn);
    state.counters["particles"] = static_cast<double>(s.particles);
}

void BM_FrameNull(benchmark::State& state) {
    RunFrames(state, false);
}
void BM_FrameGl(benchmark::State& state) {
    RunFrames(state, true);
}

}  // namespace

BENCHMARK(BM_FrameNull)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameGl)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
