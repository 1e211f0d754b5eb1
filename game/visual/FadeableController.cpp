/*
 * Drives fading from the late frame: UpdateFading tests the segment from the main camera to the
 * followed targets against the world bounds of the provided renderers, then calls FadeOut or
 * FadeIn on them. Both return at once when IsHided already matches, so calling them every frame
 * starts a tween only on a change. A renderer blends from the start of its fade-out until its
 * fade-in completes, when ResetMaterialAlpha restores the saved blend mode and queue.
 */
#include "game/visual/FadeableController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace game {

using engine::Vector3;

bool SegmentHitsBounds(Vector3 a, Vector3 b, const engine::Bounds& box) {
    const Vector3 lo = box.Min(), hi = box.Max();
    const Vector3 d = b - a;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        // Along an axis the segment barely moves on, dividing by d would give huge or undefined
        // values, so the start point alone decides.
        if (std::fabs(d[i]) < 1e-7f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float ta = (lo[i] - a[i]) / d[i], tb = (hi[i] - a[i]) / d[i];
        // A segment running towards smaller values meets the high plane first; the swap keeps ta
        // the entry and tb the exit.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Renderer -----------------------------------------------------------------------------------------
void FadeableRenderer::WhenCreated() {
    if (!_renderer) Reset();
}

void FadeableRenderer::Reset() {
    _renderer = GetComponentInChildren<engine::Renderer>(true);
}

engine::Material* FadeableRenderer::Material() {
    // The own blend mode and queue are read only when the material is first fetched, before
    // StartBlending changes them. Reading them again during a fade would save the faded state as
    // the original.
    if (engine::Material* m = _material.Get()) return m;
    engine::Renderer* r = _renderer.Get();
    if (!r || r->MaterialCount() == 0) return nullptr;
    engine::Material* m = r->GetMaterial();
    if (m) {
        _material = m;
        _ownBlend = m->Blend();
        _ownQueue = m->RenderQueue();
    }
    return m;
}

void FadeableRenderer::StartBlending(engine::Material* m) {
    if (_blending || !m) return;
    _blending = true;
    if (_ownBlend == engine::Material::BlendMode::Opaque) {
        // An opaque surface cannot show what is behind it: it blends (and sorts with the
        // transparent ones) while it is faded.
        m->SetBlend(engine::Material::BlendMode::Transparent);
        m->SetRenderQueue(3000);
    }
}

void FadeableRenderer::EndBlending() {
    if (!_blending) return;
    _blending = false;
    if (engine::Material* m = _material.Get()) {
        m->SetBlend(_ownBlend);
        m->SetRenderQueue(_ownQueue);
    }
}

void FadeableRenderer::FadeOut() {
    if (IsHided) return;
    engine::Material* m = Material();
    if (!m) return;
    // A fade-in may still be running on this material, and two tweens would pull its alpha
    // opposite ways.
    _fade.Kill();
    StartBlending(m);
    _fade = engine::Tween::Fade(m, parameters._alpha, parameters._fadeOutDuration);
    // Set only once a material was found, so a renderer without one is tried again on the next
    // call.
    IsHided = true;
}

void FadeableRenderer::FadeIn() {
    if (!IsHided) return;
    // Cleared when the fade-in starts, not when it ends, so FadeOut can turn it back halfway.
    IsHided = false;
    engine::Material* m = Material();
    if (!m) return;
    _fade.Kill();
    // The tween may outlast this component, so the callback holds a reference and does nothing
    // once it is empty.
    engine::Ref<FadeableRenderer> self(this);
    _fade = engine::Tween::Fade(m, 1.0f, parameters._fadeInDuration).OnComplete([self] {
        if (FadeableRenderer* r = self.Get()) r->ResetMaterialAlpha(r->_material.Get());
    });
}

void FadeableRenderer::ResetMaterialAlpha(engine::Material* material) {
    if (!material) return;
    engine::Color c = material->GetColor();
    c.a = 1;
    material->SetColor(c);
    if (material == _material.Get()) EndBlending();
}

// Controller ---------------------------------------------------------------------------------------
void FadeableController::AtFirstFrame() {
    if (!_fadeablesProvider)
        Reset();
    else
        Init();
}

void FadeableController::Reset() {
    _fadeablesProvider = GetComponentInChildren<LevelFadeableProvider>(true);
    Init();
}

void FadeableController::Init() {
    LevelFadeableProvider* p = _fadeablesProvider.Get();
    if (!p) return;
    // The whole record is replaced: Enabled becomes true and _alpha 0.2, whatever the renderer
    // held before.
    for (auto& f : p->Components)
        if (FadeableRenderer* r = f.Get()) r->SetParameters(Parameters());
}

void FadeableController::Enable(engine::Transform* target) {
    _target = target;
    _targets.clear();
}

void FadeableController::AddTarget(engine::Transform* target) {
    if (!target) return;
    // The first target fills the main slot; later ones go to the list unless already followed.
    if (!_target) {
        _target = target;
        return;
    }
    if (_target.Get() == target) return;
    for (auto& t : _targets)
        if (t.Get() == target) return;
    _targets.emplace_back(target);
}

void FadeableController::Disable() {
    _target.Reset();
    _targets.clear();
    // Needed here because UpdateFading returns early without targets and would leave faded
    // renderers as they are.
    ShowAll();
}

void FadeableController::ShowAll() {
    if (LevelFadeableProvider* p = _fadeablesProvider.Get())
        for (auto& f : p->Components)
            if (FadeableRenderer* r = f.Get()) r->FadeIn();
}

void FadeableController::HideAll() {
    if (LevelFadeableProvider* p = _fadeablesProvider.Get())
        for (auto& f : p->Components)
            if (FadeableRenderer* r = f.Get()) r->FadeOut();
}

void FadeableController::EachLateFrame() {
    UpdateFading();
}

void FadeableController::UpdateFading() {
    LevelFadeableProvider* p = _fadeablesProvider.Get();
    engine::Camera* cam = engine::Camera::Main();
    if (!p || !cam) return;
    // Targets that are gone drop out of the list.
    std::erase_if(_targets, [](const engine::Ref<engine::Transform>& t) { return !t; });
    if (!_target && _targets.empty()) return;
    const Vector3 eye = cam->GetTransform()->Position();
    for (auto& f : p->Components) {
        FadeableRenderer* r = f.Get();
        if (!r || !r->parameters.Enabled) continue;
        engine::Renderer* renderer = r->GetRenderer();
        if (!renderer) continue;
        const engine::Bounds box = renderer->WorldBounds();
        bool hides = false;
        if (engine::Transform* t = _target.Get())
            hides = SegmentHitsBounds(eye, t->Position() + _targetOffset, box);
        // One hidden target is enough, so the loop stops at the first hit.
        for (size_t i = 0; !hides && i < _targets.size(); ++i)
            if (engine::Transform* t = _targets[i].Get())
                hides = SegmentHitsBounds(eye, t->Position() + _targetOffset, box);
        if (hides)
            r->FadeOut();
        else
            r->FadeIn();
    }
}

}  // namespace game
