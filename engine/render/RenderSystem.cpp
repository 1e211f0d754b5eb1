/*
 * Produces each frame: it picks one light, builds a culled and sorted queue per camera, hands the
 * queues and UI batches to the backend, then fires visibility hooks. The order in RenderFrame
 * matters, because queues hold plain pointers to meshes, materials and batch matrices that must
 * outlive drawing. The frame counter links culling to visibility: BuildQueues stamps the renderers
 * it finds in view and UpdateVisibility compares the stamps. Loaded scenes reach the frame through
 * ApplySceneSettings, which overwrites the RenderSettings read here.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScratchList.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Skybox.h"

namespace engine {

namespace {
// Returns a reference to the pointer, so the constructor and destructor can assign through it.
RenderSystem*& ActiveSlot() {
    static RenderSystem* active = nullptr;
    return active;
}

// The scene file's "renderSettings" block: fog, ambient light and sky of that scene.
struct SceneRenderSettings : Reflectable {
    // These defaults equal those of Settings in RenderSettings.cpp. Change both together, or a
    // scene without the block will look different from one after RenderSettings::Reset.
    SS_CLASS(SceneRenderSettings, Reflectable)
    SS_FIELDS(fog, fogColor, fogStartDistance, fogEndDistance, ambientLight, skybox)
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color ambientLight{0.21f, 0.23f, 0.26f, 1};
    Ref<Material> skybox;
};

// Starts from defaults and writes every setting, so a scene without the block does not inherit the
// look of the scene before it. A null scene changes nothing.
void ApplySceneSettings(Scene* scene) {
    if (!scene) return;
    SceneRenderSettings s;
    const Json& j = scene->Settings();
    if (j.is_object()) {
        auto it = j.find("renderSettings");
        if (it != j.end()) {
            LoadContext ctx;
            ctx.file = scene->Name();
            LoadContext::Scope scope(ctx, "renderSettings");
            try {
                ReadFields(s, *it, ctx);
            } catch (const std::exception& e) {
                // Keep what was read; the scene still plays with the defaults for the rest.
                SS_LOG_ERROR("{}", e.what());
            }
        }
    }
    RenderSettings::SetFog(s.fog);
    RenderSettings::SetFogColor(s.fogColor);
    RenderSettings::SetFogStartDistance(s.fogStartDistance);
    RenderSettings::SetFogEndDistance(s.fogEndDistance);
    RenderSettings::SetAmbientLight(s.ambientLight);
    RenderSettings::SetSkybox(s.skybox.Get());
}

// Rec. 709 weights, which add up to 1. Green at intensity 1 scores 0.7152 and so outranks blue at
// intensity 5, which scores 0.361.
float Luminance(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}
}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend, std::function<Vector2Int()> drawableSize)
    : _backend(std::move(backend)), _drawableSize(std::move(drawableSize)) {
    ActiveSlot() = this;
    SceneLoader::SceneLoaded.Add(&ApplySceneSettings);
}

RenderSystem::~RenderSystem() {
    SceneLoader::SceneLoaded.Remove(&ApplySceneSettings);
    // A newer system may have taken the slot already, for example when a replacement is built
    // before the old one is destroyed; the slot must then stay as it is.
    if (ActiveSlot() == this) ActiveSlot() = nullptr;
}

std::unique_ptr<RenderSystem> RenderSystem::CreateHeadless() {
    return std::make_unique<RenderSystem>();
}

std::unique_ptr<RenderSystem> RenderSystem::CreateGl(bool gles, std::function<Vector2Int()> drawableSize) {
    return std::make_unique<RenderSystem>(std::make_unique<GlRenderBackend>(gles), std::move(drawableSize));
}

RenderSystem* RenderSystem::Active() {
    return ActiveSlot();
}

void RenderSystem::OnAnimate(float dt) {
    if (!_simulateParticles) return;
    // Copy: a system may be disabled or destroyed by something reacting to the frame. The copy
    // keeps its capacity, so steady frames allocate nothing.
    static std::vector<Ref<ParticleSystem>> systems;
    systems.assign(ParticleSystem::AllSystems().begin(), ParticleSystem::AllSystems().end());
    for (const auto& ps : systems)
        if (ParticleSystem* p = ps.Get()) p->Simulate(dt);
    systems.clear();
}

void RenderSystem::OnRender() {
    RenderFrame();
}

void RenderSystem::OnShutdown() {
    // Drops UI submitted after the last frame, which no later frame would consume.
    UiBatch::Current().Clear();
}

// Only the light with the highest intensity times luminance is used; on a tie the first listed
// wins. Starting from -1 lets a light that scores 0 still be chosen, while no light at all leaves
// the black default colour.
void RenderSystem::BuildLighting() {
    FrameLighting l;
    const Light* best = nullptr;
    float bestScore = -1;
    for (const Light* light : Light::AllLights()) {
        if (!light->IsActiveAndEnabled()) continue;
        float score = light->Intensity() * Luminance(light->GetColor());
        if (score > bestScore) {
            best = light;
            bestScore = score;
        }
    }
    if (best) {
        l.lightDirection = best->Direction();
        l.lightColor = best->GetColor() * best->Intensity();
        // Keeps the intensity factor out of alpha.
        l.lightColor.a = 1;
    }
    l.ambient = RenderSettings::AmbientLight();
    l.fog = RenderSettings::Fog();
    l.fogColor = RenderSettings::FogColor();
    l.fogStart = RenderSettings::FogStartDistance();
    l.fogEnd = RenderSettings::FogEndDistance();
    _lighting = l;
}

void RenderSystem::BuildQueues() {
    // Reused every frame, and sorted in place by insertion (stable, a handful of cameras): a
    // steady frame allocates nothing here.
    std::vector<Camera*>& cams = _cameras;
    cams.clear();
    for (Camera* c : Camera::AllCameras()) {
        if (!c->IsActiveAndEnabled() || c->IsDestroyRequested()) continue;
        size_t at = cams.size();
        cams.push_back(c);
        // Shifts cameras of greater depth right to open a gap. With depths 0 and 5 listed, a new 0
        // moves the 5 and lands between them, since the strict comparison keeps equals in listing
        // order.
        for (; at > 0 && cams[at - 1]->Depth() > c->Depth(); --at) cams[at] = cams[at - 1];
        cams[at] = c;
    }
    // Queue i belongs to camera i. Queues that survive the resize keep the capacity of their
    // lists.
    _queues.resize(cams.size());
    _stats = Stats{};
    _stats.cameras = cams.size();
    const auto& renderers = Renderer::AllRenderers();
    _stats.renderers = renderers.size();
    const UiBatch& ui = UiBatch::Current();
    // False only in a run without a backend that has also switched the lists off; culling then
    // serves the visibility hooks alone.
    const bool lists = _backend || _buildDrawLists;

    for (size_t ci = 0; ci < cams.size(); ++ci) {
        Camera* cam = cams[ci];
        RenderQueue& q = _queues[ci];
        q.Clear();
        q.camera = cam;
        const Transform* t = cam->GetTransform();
        q.view = cam->ViewMatrix();
        q.projection = cam->ProjectionMatrix();
        q.viewProjection = q.projection * q.view;
        q.position = t->Position();
        q.forward = t->Forward();
        q.right = t->Right();
        q.up = t->Up();
        q.frustum = Frustum::FromMatrix(q.viewProjection);
        Rect pr = cam->PixelRect();
        q.viewport = {static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(pr.y)),
                      static_cast<int>(std::lround(pr.width)), static_cast<int>(std::lround(pr.height))};
        q.cullingMask = cam->CullingMask();
        if (cam->GetClearFlags() == Camera::ClearFlags::Skybox) {
            // A Skybox component that is disabled or has no material falls back to the scene-wide
            // sky, which may itself be null.
            const Skybox* own = cam->GetComponent<Skybox>();
            const Material* sky = own && own->IsActiveAndEnabled() ? own->GetMaterial() : nullptr;
            q.sky = sky ? sky : RenderSettings::Skybox();
        }
        for (Renderer* r : renderers) {
            if (r->IsDestroyRequested() || (!lists && !r->WatchedForVisibility())) continue;
            // Layer 3 tests bit 3, value 8. The default mask of -1 has every bit set. Layers must
            // lie in 0 to 31, because a wider shift is undefined.
            if (((1u << r->GetSceneObject()->Layer()) & static_cast<uint32_t>(q.cullingMask)) == 0) continue;
            Bounds b = r->WorldBounds();
            // Negative extents mean there is nothing to place in the world, so the renderer is
            // skipped without counting as culled.
            if (b.extents.x < 0) continue;
            if (!q.frustum.Intersects(b.center, b.extents)) {
                ++_stats.culled;
                continue;
            }
            // Being in view of one camera is enough to count as seen this frame.
            r->_seenFrame = _frame;
            if (lists) r->Collect(q);
        }
        if (!lists) continue;
        for (const UiBatch::Batch& b : ui.Batches()) {
            if (!b.world) continue;
            DrawItem d;
            d.kind = DrawItem::Kind::WorldUi;
            d.texture = b.texture;
            // Points into the batch itself, so the batches must not change or be cleared before
            // the backend has drawn.
            d.model = &b.model;
            d.firstVertex = static_cast<uint32_t>(b.first);
            d.vertexCount = static_cast<uint32_t>(b.count);
            // Column 3 is the matrix's translation, so the canvas sorts by its origin, not its
            // centre or nearest corner.
            d.depth = q.DepthOf(Vector3(b.model[3]));
            d.queue = 3000;
            d.hasScissor = b.hasScissor;
            d.scissor = b.scissor;
            q.transparent.push_back(d);
        }
        q.Sort();
        _stats.drawn += q.opaque.size() + q.transparent.size();
    }
    // Summed once per system outside the camera loop, so extra cameras do not multiply the count.
    for (const ParticleSystem* p : ParticleSystem::AllSystems()) _stats.particles += p->ParticleCount();
    _stats.uiVertices = ui.Vertices().size();
}

// Changes are gathered first and hooks run afterwards, since a hook that enables or disables a
// renderer alters the list being walked.
void RenderSystem::UpdateVisibility() {
    // Only the renderers whose state changes get hooks; a hook may disable or destroy renderers.
    ScratchList<Ref<Renderer>> changed;
    for (Renderer* r : Renderer::AllRenderers()) {
        bool seen = r->_seenFrame == _frame;
        if (seen != r->IsVisible()) changed->emplace_back(r);
    }
    // State is checked again here: an earlier hook may have destroyed this renderer, or disabled
    // it, in which case it must not be marked visible.
    for (const auto& ref : changed)
        if (Renderer* r = ref.Get()) r->SetVisible(r->_seenFrame == _frame && r->IsActiveAndEnabled());
}

void RenderSystem::RenderFrame() {
    // A zero size, as a minimised window can report, keeps the previous Screen size.
    if (_drawableSize) {
        Vector2Int s = _drawableSize();
        if (s.x > 0 && s.y > 0 && (s.x != Screen::Width() || s.y != Screen::Height()))
            Screen::SetSize(s.x, s.y);
    }
    // Must come before BuildQueues. Once the counter goes from 7 to 8, stamps of 7 are stale and
    // only renderers found in view now match.
    ++_frame;
    BuildLighting();
    BuildQueues();
    if (_backend)
        _backend->DrawFrame(_queues, UiBatch::Current(), _lighting, {Screen::Width(), Screen::Height()});
    // Runs without a backend too, otherwise UI submissions would pile up from frame to frame.
    UiBatch::Current().Clear();
    // After drawing: a visibility hook may destroy what the queues point at.
    UpdateVisibility();
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    if (!_backend) {
        SS_LOG_ERROR("Cannot save the screenshot {}: headless runs draw no pixels", path);
        return false;
    }
    return _backend->SaveScreenshot(path);
}

}  // namespace engine
