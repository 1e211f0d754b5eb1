// Fading of level objects that hide what the camera follows: each frame the controller checks the
// line from the main camera to every followed target; a provided renderer that the line passes
// through fades to a low opacity, and back to full when it no longer hides any target.
//
// Index
//   FadeableParameters     Enabled, _alpha, _fadeInDuration, _fadeOutDuration
//   FadeableRenderer       FadeOut / FadeIn one renderer's own material (blending while below 1)
//   LevelFadeableProvider  the renderers of a level that may fade (set in the level)
//   FadeableController     Enable(target) / AddTarget / Disable / ShowAll / HideAll / Init
//   SegmentHitsBounds      whether a line segment passes through a box
#pragma once

#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/core/config/ExtendedMonoBehavior.h"

namespace game {

struct FadeableParameters : public engine::Reflectable {
    SS_CLASS(FadeableParameters, engine::Reflectable)
    SS_FIELDS(Enabled, _alpha, _fadeInDuration, _fadeOutDuration)
    bool Enabled = true;
    float _alpha = 0.2f;
    float _fadeInDuration = 1;
    float _fadeOutDuration = 1;
};

class FadeableRenderer : public ExtendedMonoBehavior {
  public:
    SS_CLASS(FadeableRenderer, ExtendedMonoBehavior)
    SS_FIELDS(_renderer, parameters)

    engine::Ref<engine::Renderer> _renderer;
    FadeableParameters parameters;
    bool IsHided = false;

    void FadeOut();
    void FadeIn();
    void SetParameters(const FadeableParameters& p) { parameters = p; }
    // Full opacity at once, and the material's own blending back.
    void ResetMaterialAlpha(engine::Material* material);
    // Finds the renderer at or below this object.
    void Reset();

    engine::Renderer* GetRenderer() const { return _renderer.Get(); }
    // The renderer's own material (made on the first fade), or null.
    engine::Material* FadedMaterial() const { return _material.Get(); }

  protected:
    void WhenCreated() override;

  private:
    engine::Material* Material();
    void StartBlending(engine::Material* m);
    void EndBlending();

    engine::TweenHandle _fade;
    engine::Ref<engine::Material> _material;
    engine::Material::BlendMode _ownBlend = engine::Material::BlendMode::Opaque;
    int _ownQueue = 0;
    bool _blending = false;
};

class LevelFadeableProvider : public engine::Behaviour {
  public:
    SS_CLASS(LevelFadeableProvider, engine::Behaviour)
    SS_FIELDS(Components)
    std::vector<engine::Ref<FadeableRenderer>> Components;
};

class FadeableController : public engine::Behaviour {
  public:
    SS_CLASS(FadeableController, engine::Behaviour)
    SS_FIELDS(_fadeablesProvider, _target, _targetOffset)

    engine::Ref<LevelFadeableProvider> _fadeablesProvider;
    engine::Ref<engine::Transform> _target;
    // The point of a target the line runs to, in the target's world axes (the middle of a body
    // rather than its feet).
    engine::Vector3 _targetOffset{0};

    // A fresh record with the defaults.
    static FadeableParameters Parameters() { return {}; }

    // Follows this one target (and no other).
    void Enable(engine::Transform* target);
    // Follows one more target.
    void AddTarget(engine::Transform* target);
    // Follows nothing and shows every renderer again.
    void Disable();
    void ShowAll();
    void HideAll();
    // Gives every provided renderer a default parameter record.
    void Init();
    // Finds the provider among the children and Init.
    void Reset();
    // One frame of the rule (each frame calls it).
    void UpdateFading();
    int TargetCount() const { return (_target ? 1 : 0) + static_cast<int>(_targets.size()); }

  protected:
    void AtFirstFrame() override;
    void EachLateFrame() override;

  private:
    std::vector<engine::Ref<engine::Transform>> _targets;
};

// Whether the segment from a to b passes through the box.
bool SegmentHitsBounds(engine::Vector3 a, engine::Vector3 b, const engine::Bounds& box);

}  // namespace game
