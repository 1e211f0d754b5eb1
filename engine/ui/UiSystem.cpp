/*
 * Walks each canvas's object tree to lay out its rectangles and, when drawing, to build triangles
 * and collect pointer targets. Both passes share one recursive visit, with a flag choosing between
 * them. Opacity, raycast blocking and the clip rectangle travel down by value, so a change made at
 * one object reaches its descendants but not its siblings. A frame lays out, handles the pointer,
 * then walks again to draw; the event system therefore handles the pointer while holding the
 * targets of the previous draw.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Crosshair.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

UiSystem& UiSystem::Instance() {
    static UiSystem s;
    return s;
}

UiSystem::UiSystem() {
    // Objects placed by a load read their positions at their first frame: lay out first.
    SceneLoader::SceneLoaded.Add(this, &UiSystem::OnSceneLoaded);
}

void UiSystem::OnSceneLoaded(Scene*) {
    // The subscription outlives a shutdown, so a scene may load while the engine holds no
    // UiSystem; that load is ignored.
    if (Engine::Instance().GetSubsystem<UiSystem>()) LayoutAll();
}

void UiSystem::OnShutdown() {
    EventSystem::Current().Reset();
    _targets.clear();
}

void UiSystem::LayoutAll() {
    Canvas::CollectAll(_canvases);
    for (Canvas* c : _canvases) LayoutCanvas(c);
}

void UiSystem::LayoutCanvas(Canvas* c) {
    if (!c || !c->GetSceneObject()) return;
    // The root goes first: the visit skips UpdateLayout on a rect the canvas drives, yet passes
    // that rect to the children as their parent.
    c->UpdateRoot();
    Visit(c->GetSceneObject(), nullptr, c, nullptr, 1.0f, true, false, {}, false);
}

void UiSystem::OnUi() {
    // Without a renderer (a headless run) nobody takes last frame's triangles: drop them rather than
    // let the list grow frame after frame.
    UiBatch& batch = UiBatch::Current();
    // If the last Draw left the list at 600 vertices, a list still holding 600 or more counts as
    // not taken and is cleared; a shorter one counts as taken, and what it holds now is kept.
    if (_submittedEnd > 0 && batch.Vertices().size() >= _submittedEnd) batch.Clear();
    LayoutAll();
    if (_pointerFromInput) {
        PointerSample s;
        s.position = Input::MousePosition();
        s.down = Input::GetMouseButtonDown(0);
        s.held = Input::GetMouseButton(0);
        s.up = Input::GetMouseButtonUp(0);
        EventSystem& es = EventSystem::Current();
        es.Process(s);
        // Tested after Process, so the keys go to whatever is selected once this frame's pointer
        // has been handled.
        if (es.Selected()) {
            if (Input::GetKeyDown(KeyCode::Backspace)) es.SubmitKey(ISelectHandler::Key::Backspace);
            if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter))
                es.SubmitKey(ISelectHandler::Key::Enter);
        }
    }
    // Draw repeats the layout during its own walk, which picks up changes the pointer and key
    // handlers have just made.
    Draw();
}

void UiSystem::Draw() {
    _targets.clear();
    _elements = _vertices = 0;
    Canvas::CollectAll(_canvases);
    for (Canvas* c : _canvases) {
        c->UpdateRoot();
        if (c->GetRenderMode() == Canvas::RenderMode::WorldSpace) {
            // Graphics are first brought to world space, so this inverse takes them back to canvas
            // space. It is computed once per canvas, and the pointer to it also tells the visit
            // that it is in a world-space canvas.
            Matrix4x4 toCanvas = glm::inverse(c->GetTransform()->LocalToWorldMatrix());
            Visit(c->GetSceneObject(), nullptr, c, &toCanvas, 1.0f, true, false, {}, true);
        } else {
            Visit(c->GetSceneObject(), nullptr, c, nullptr, 1.0f, true, false, {}, true);
        }
    }
    // Swapped rather than copied: both lists keep their buffers from frame to frame.
    EventSystem::Current().Targets().swap(_targets);
    _submittedEnd = UiBatch::Current().Vertices().size();
}

namespace {
enum : uint8_t { kRoleRect = 1, kRoleGroup = 2, kRoleMask = 4, kRoleGraphic = 8 };
// Results are cached by the address of the class info, which must stay valid as long as the
// process uses the map. A class without a role is stored as 0, so it is examined only once too.
uint8_t RoleOf(const ClassInfo& cls) {
    static std::unordered_map<const ClassInfo*, uint8_t> cache;
    auto it = cache.find(&cls);
    if (it != cache.end()) return it->second;
    uint8_t r = 0;
    if (cls.IsA(ClassOf<UiRect>())) r |= kRoleRect;
    if (cls.IsA(ClassOf<CanvasGroup>())) r |= kRoleGroup;
    if (cls.IsA(ClassOf<RectMask>())) r |= kRoleMask;
    if (cls.IsA(ClassOf<Graphic>())) r |= kRoleGraphic;
    cache.emplace(&cls, r);
    return r;
}
}  // namespace

// An object's components are all read before anything is laid out or drawn, so a group or mask
// affects graphics on its own object whatever the component order. Its graphics are submitted
// before those of its children.
void UiSystem::Visit(SceneObject* go, UiRect* parentRect, Canvas* canvas, const Matrix4x4* toCanvas,
                     float alpha, bool blocks, bool clipped, Rect clip, bool draw) {
    if (!go->ActiveInHierarchy()) return;
    UiRect* rt = nullptr;
    Graphic* graphics[4];
    int graphicCount = 0;
    bool mask = false;
    for (Component* comp : go->Components()) {
        if (comp->IsDestroyRequested()) continue;
        // One look-up per class instead of a dynamic_cast per role: this walk runs for every element
        // twice a frame. Each role's class derives from Component along a single line, so the
        // static_casts below are exact.
        uint8_t role = RoleOf(comp->GetClass());
        if (!role) continue;
        if ((role & kRoleRect) && !rt) rt = static_cast<UiRect*>(comp);
        if (role & kRoleGroup) {
            auto* cg = static_cast<CanvasGroup*>(comp);
            if (cg->Enabled()) {
                // Under a parent alpha of 0.5, a group with alpha 0.5 gives 0.25, or 0.5 if it
                // ignores parent groups. Ignoring them can also turn blocking back on below a
                // group that had switched it off.
                alpha = cg->IgnoreParentGroups() ? cg->Alpha() : alpha * cg->Alpha();
                blocks = cg->IgnoreParentGroups() ? cg->BlocksRaycasts() : blocks && cg->BlocksRaycasts();
            }
        }
        if ((role & kRoleMask) && static_cast<RectMask*>(comp)->Enabled()) mask = true;
        if (role & kRoleGraphic) {
            auto* g = static_cast<Graphic*>(comp);
            // At most four enabled graphics per object are kept; further ones are neither drawn
            // nor made pointer targets.
            if (g->Enabled() && graphicCount < 4) graphics[graphicCount++] = g;
        }
    }
    if (rt && !rt->IsDrivenByCanvas()) rt->UpdateLayout(parentRect);
    if (draw) {
        const bool screen = toCanvas == nullptr;
        if (mask && rt && screen) {
            // Nested masks intersect: a clip spanning x 0 to 100 and a mask at x 80 with width 50
            // leave 80 to 100. A mask starting at 150 would give a width of -50, which is held at
            // 0 so the clip is empty.
            Rect r = rt->WorldRect();
            if (clipped) {
                float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
                float x1 = std::min(r.x + r.width, clip.x + clip.width),
                      y1 = std::min(r.y + r.height, clip.y + clip.height);
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            clip = r;
            clipped = true;
        }
        for (int i = 0; i < graphicCount; ++i) {
            Graphic* g = graphics[i];
            ++_elements;
            // Added before the alpha test, so a fully transparent graphic still becomes a target,
            // as do graphics in a run that builds no meshes. World-space canvases add none.
            if (screen && blocks && g->RaycastTarget()) _targets.push_back({Ref<Graphic>(g), clipped, clip});
            if (alpha <= 0.0f || !_buildMeshes) continue;
            // One builder serves all graphics, so it must be emptied for each. Children are
            // visited only after this loop, so the recursion cannot overwrite a mesh still in use.
            _mesh.Clear();
            PopulateContext ctx;
            ctx.pixelScale = canvas->ScaleFactor();
            g->Populate(_mesh, ctx);
            if (_mesh.vertices.empty()) continue;
            Matrix4x4 m = go->GetTransform()->LocalToWorldMatrix();
            if (!screen) m = *toCanvas * m;
            for (UiVertex& v : _mesh.vertices) {
                Vector4 p = m * Vector4(v.position, 0, 1);
                v.position = {p.x, p.y};
                v.color.a *= alpha;
            }
            _vertices += _mesh.vertices.size();
            const Texture* tex = g->MainTexture();
            if (screen) {
                RectInt sc;
                if (clipped) {
                    sc = {static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
                          static_cast<int>(std::ceil(clip.width)), static_cast<int>(std::ceil(clip.height))};
                }
                RenderSettings::SubmitUi(_mesh.vertices.data(), _mesh.vertices.size(), tex,
                                         clipped ? &sc : nullptr);
            } else {
                // The vertices are in canvas space here, so the canvas matrix goes with them; no
                // clip is passed.
                RenderSettings::SubmitUiWorld(canvas->GetTransform()->LocalToWorldMatrix(),
                                              _mesh.vertices.data(), _mesh.vertices.size(), tex);
            }
        }
    }
    // Children may be added or removed by nothing here, but copy anyway: layout never changes the list.
    const auto& children = go->GetTransform()->Children();
    // If this object has no UiRect, rt is null and the children are laid out without a parent
    // rect, not against one further up.
    for (size_t i = 0; i < children.size(); ++i)
        Visit(children[i]->GetSceneObject(), rt, canvas, toCanvas, alpha, blocks, clipped, clip, draw);
}

void RegisterUiTypes() {
    RegisterType<UiRect>();
    RegisterType<Canvas>();
    RegisterType<CanvasScaling>();
    RegisterType<CanvasGroup>();
    RegisterType<RectMask>();
    RegisterType<Image>();
    RegisterType<Text>();
    RegisterType<Crosshair>();
    RegisterType<Selectable>();
    RegisterType<Button>();
    RegisterType<Toggle>();
    RegisterType<ToggleGroup>();
    RegisterType<Slider>();
    RegisterType<InputField>();
    RegisterType<ScrollRect>();
    RegisterType<Pagination>();
    RegisterType<Joystick>();
    RegisterType<Font>();
    RegisterFontLoader();
}

}  // namespace engine
