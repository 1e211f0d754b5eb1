/*
 * Keeps a registry of enabled canvases, lists the root ones in drawing order, and fits
 * screen-space canvases to the window. Enabling registers a canvas and lays out a root one at
 * once; UpdateRoot then derives the scale from CanvasScaling, if present, and sets the canvas's
 * rectangle and transform from it.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
struct Registry {
    std::vector<Ref<Canvas>> canvases;
    uint64_t counter = 0;
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

bool Canvas::IsRootCanvas() const {
    Transform* p = GetTransform()->Parent();
    // The search starts at the parent, because starting here would find this canvas itself.
    return !(p && p->GetSceneObject()->GetComponentInParent<Canvas>());
}

void Canvas::WhenEnabled() {
    // Taken anew on each enabling, so a canvas switched off and on again sorts after others of
    // equal sorting order.
    _order = ++Reg().counter;
    Reg().canvases.emplace_back(this);
    // The subtree exists already (children are enabled after their parent): lay it out now so
    // their creation hooks read final positions.
    if (IsRootCanvas()) UiSystem::Instance().LayoutCanvas(this);
}

void Canvas::WhenDisabled() {
    auto& v = Reg().canvases;
    // Also sweeps out references whose canvas is gone.
    std::erase_if(v, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

std::vector<Canvas*> Canvas::All() {
    std::vector<Canvas*> out;
    CollectAll(out);
    return out;
}

void Canvas::CollectAll(std::vector<Canvas*>& out) {
    out.clear();
    for (const Ref<Canvas>& r : Reg().canvases)
        if (Canvas* c = r.Get(); c && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    // Insertion sort: a handful of canvases, kept stable, and no buffer to allocate each frame.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->_sortingOrder != b->_sortingOrder) return a->_sortingOrder < b->_sortingOrder;
        return a->_order < b->_order;
    };
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t k = i; k > 0 && before(out[k], out[k - 1]); --k) std::swap(out[k], out[k - 1]);
}

void Canvas::UpdateRoot() {
    UiRect* rt = GetComponent<UiRect>();
    if (_renderMode == RenderMode::WorldSpace) {
        _scaleFactor = _worldPixelsPerUnit > 0 ? _worldPixelsPerUnit : 1.0f;
        if (rt) rt->SetDrivenByCanvas(false);
        return;
    }
    Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    float scale = 1.0f;
    if (auto* scaler = GetComponent<CanvasScaling>()) scale = scaler->ComputeScale(screen);
    _scaleFactor = scale;
    // A 540x960 window at scale 0.5 gives a canvas of 1080x1920 units.
    if (rt) rt->DriveFromCanvas(screen / scale);
    Transform* t = GetTransform();
    t->SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    t->SetRotation(Quat::Identity());
    Vector3 parentScale = t->Parent() ? t->Parent()->LossyScale() : Vector3(1);
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
    // Divides out the parent's scale so the world scale equals the factor: 0.5 under a parent of 2
    // gives 0.25. A parent scale near zero is ignored rather than divided by.
    t->SetLocalScale({safeDiv(scale, parentScale.x), safeDiv(scale, parentScale.y), 1});
}

float CanvasScaling::ScaleFor(Vector2 reference, Vector2 screen, float match) {
    // Keeps zero and negative sizes away from the division and the logarithm.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    match = std::clamp(match, 0.0f, 1.0f);
    float logW = std::log2(screen.x / reference.x), logH = std::log2(screen.y / reference.y);
    // Blending logarithms lets a halved and a doubled side cancel out at 0.5. For a 1080x960
    // window and a 1080x1920 reference the logs are 0 and -1, giving about 0.707.
    return std::exp2(logW + (logH - logW) * match);
}

float CanvasScaling::ComputeScale(Vector2 screen) const {
    if (_uiScaleMode == ScaleMode::ConstantPixelSize) return _scaleFactor > 0 ? _scaleFactor : 1.0f;
    return ScaleFor(_referenceResolution, screen, _matchWidthOrHeight);
}

}  // namespace engine
