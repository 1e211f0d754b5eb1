/*
 * Brings the engine up from one set of options and takes it down again. Boot initializes the
 * Engine singleton first, then the store, the screen size, the renderer, the subsystems and
 * finally audio; a required store that fails to open or a missing renderer ends it early. The
 * engine works with a reference to the renderer held in g_render, so Shutdown stops the engine
 * before it releases that renderer, then resets settings that would otherwise carry over to the
 * next Boot.
 */
#include "engine/app/Boot.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Tween.h"
#include "engine/app/Window.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/AssetReloader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
std::unique_ptr<RenderSystem> g_render;

// Every subsystem's place in the frame, in one table; a phase's systems run in this order.
void InstallSubsystems(RenderSystem& render, bool liveReload) {
    Engine& eng = Engine::Instance();
    eng.Install(InputSystem::Instance(), SubsystemPhase::Input);
    eng.Install(PhysicsSystem::Instance(), SubsystemPhase::Physics);
    // Installed second in the Physics phase, so it runs after the physics system itself. Its
    // partner DrawnPosesEnd is likewise installed after the renderer in the Render phase, so the
    // renderer runs before the drawn poses end.
    eng.Install(PhysicsSystem::DrawnPosesBegin(), SubsystemPhase::Physics);
    eng.Install(CameraSystem::Instance(), SubsystemPhase::Cameras);
    eng.Install(AnimationSystem::Instance(), SubsystemPhase::Animation);
    eng.Install(TweenSystem::Instance(), SubsystemPhase::Tweens);
    eng.Install(UiSystem::Instance(), SubsystemPhase::Ui);
    eng.Install(render, SubsystemPhase::Render);
    eng.Install(PhysicsSystem::DrawnPosesEnd(), SubsystemPhase::Render);
    if (liveReload) eng.Install(AssetReloader::Instance(), SubsystemPhase::Audio);
}
}  // namespace

BootOptions::BootOptions() = default;
BootOptions::BootOptions(BootOptions&&) noexcept = default;
BootOptions& BootOptions::operator=(BootOptions&&) noexcept = default;
BootOptions::~BootOptions() = default;

bool Boot(BootOptions options) {
    Engine& eng = Engine::Instance();
    eng.Initialize(options.engine);
    EventSystem::Current().Reset();
    // An empty dataDir skips the store even when storeRequired is set.
    if (!options.dataDir.empty() && !Preferences::Open(options.dataDir) && options.storeRequired)
        return false;
    // Baked navigation meshes are kept beside the saves: a level's mesh is baked once per install.
    NavMeshBuilder::SetCacheFolder(options.dataDir.empty() ? std::string()
                                                           : options.dataDir + "/navmesh-cache");
    if (options.eventPump) eng.SetEventPump(std::move(options.eventPump));
    if (!options.window) {
        Input::SetScreenSize(options.screen.x, options.screen.y);
        Screen::SetSize(options.screen.x, options.screen.y);
        Screen::SetSafeArea(
            {0, 0, static_cast<float>(options.screen.x), static_cast<float>(options.screen.y)});
    }
    Physics::LoadLayerSettings();
    if (options.renderer) {
        g_render = std::move(options.renderer);
    } else if (Window* w = options.window) {
        // The size is asked from the window at each call of the lambda, which holds a bare
        // pointer: the window has to outlive the renderer, so call Shutdown before destroying it.
        g_render = RenderSystem::CreateGl(w->IsGles(), [w] { return w->DrawableSize(); });
    } else {
        g_render = RenderSystem::CreateHeadless();
        g_render->SetBuildDrawLists(options.drawLists);
    }
    if (!g_render) {
        SS_LOG_ERROR("the renderer could not be created");
        return false;
    }
    InstallSubsystems(*g_render, options.liveReload);
    // Interface triangles are skipped only when there is no GL and drawLists is false. The setting
    // outlives this run, which is why Shutdown turns it on again.
    UiSystem::Instance().SetBuildMeshes(g_render->HasGl() || options.drawLists);
    AudioOptions ao;
    ao.headless = !options.audioDevice;
    ao.openDevice = options.audioDevice;
    AudioSystem::Initialize(ao);
    return true;
}

void Shutdown() {
    Engine& eng = Engine::Instance();
    eng.Shutdown();
    eng.SetEventPump({});
    g_render.reset();
    UiSystem::Instance().SetBuildMeshes(true);
    AudioSystem::Shutdown();
    Preferences::Close();
    NavMesh::Clear();
    NavMeshBuilder::SetCacheFolder({});
    InputInjector::Clear();
    UiBatch::Current().Clear();
    Time::SetTimeScale(1.0f);
}

RenderSystem* BootedRenderer() {
    return g_render.get();
}

}  // namespace engine
