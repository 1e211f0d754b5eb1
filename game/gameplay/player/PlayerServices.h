// Small scene services of the player: the camera updater that aiming waits for, the crosshair,
// the hit effect, a self-hiding marker and the save zone around the player.
//
// Index
//   VirtualCameraUpdater   updates a manual camera brain after the late frame, raises CameraUpdated
//   CrossHairHandler       the crosshair's screen position
//   ParticleManager        Show(effect, position)
//   AutoDisabler           Show(position) for disableTime seconds, Hide
//   PlayerSaveZone         enemies in attack mode that touch it strike
#pragma once

#include "engine/camera/CameraBrain.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"
#include "game/core/config/StaticInstance.h"

namespace game {

class VirtualCameraUpdater : public MonoSingleton<VirtualCameraUpdater> {
  public:
    SS_CLASS(VirtualCameraUpdater, MonoSingleton<VirtualCameraUpdater>)
    SS_FIELDS()

    engine::Camera* Camera() const;
    engine::CameraBrain* Brain() const { return _brain.Get(); }
    // The ray through a screen point from the camera's pose without its shake, so that a shaking
    // view never moves the aim.
    engine::Ray SteadyRay(engine::Vector2 screen) const;
    bool IsManual() const { return _isManual; }
    engine::Event<> CameraUpdated;

  protected:
    void AtFirstFrame() override;
    void EachLateFrame() override;

  private:
    engine::Ref<engine::CameraBrain> _brain;
    bool _isManual = false;
};

class CrossHairHandler : public MonoSingleton<CrossHairHandler> {
  public:
    SS_CLASS(CrossHairHandler, MonoSingleton<CrossHairHandler>)
    SS_FIELDS(_rectTransform)
    // Pixels, origin bottom-left (a screen-space canvas's world coordinates).
    engine::Vector2 GetPosition() const;
    engine::Ref<engine::UiRect> _rectTransform;
};

class ParticleManager : public MonoSingleton<ParticleManager> {
  public:
    enum class Effect : int { Hit = 0 };
    SS_CLASS(ParticleManager, MonoSingleton<ParticleManager>)
    SS_FIELDS(hitParticle)
    void Show(Effect effect, engine::Vector3 position);
    engine::Ref<engine::SceneObject> hitParticle;
};

class AutoDisabler : public engine::Behaviour {
  public:
    SS_CLASS(AutoDisabler, engine::Behaviour)
    SS_FIELDS(disableTime)
    void Show(engine::Vector3 position);
    void Hide();
    float disableTime = 1;

  private:
    engine::Routine HideLater();
};

class PlayerSaveZone : public engine::Behaviour {
  public:
    SS_CLASS(PlayerSaveZone, engine::Behaviour)
    SS_FIELDS()
    engine::Event<> EnterSaveZone;

  protected:
    void ContactBegins(const engine::Collision& collision) override;
    void OverlapBegins(engine::Collider* other) override;

  private:
    void Touch(engine::SceneObject* other);
};

}  // namespace game

SS_ENUM_NAMES(game::ParticleManager::Effect, Hit)
