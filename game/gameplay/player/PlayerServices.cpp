/*
 * Connects the player to the camera, the crosshair, pooled hit sparks, a timed marker and enemy
 * contact. The camera part finds its brain at the first frame and, when that brain is manual,
 * updates it late in each frame before telling listeners; aiming rays come from the same brain
 * with the shake taken out. The remaining services share no state and answer direct calls or
 * physics contacts.
 */
#include "game/gameplay/player/PlayerServices.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/EffectLifetime.h"
#include "game/combat/Enemy.h"
#include "game/combat/SpellWeapon.h"

namespace game {

engine::Camera* VirtualCameraUpdater::Camera() const {
    engine::CameraBrain* b = _brain.Get();
    return b ? b->OutputCamera() : nullptr;
}

engine::Ray VirtualCameraUpdater::SteadyRay(engine::Vector2 screen) const {
    engine::Camera* cam = Camera();
    if (!cam) return {};
    engine::Ray ray = cam->ScreenPointToRay(screen);
    engine::CameraBrain* b = _brain.Get();
    if (!b) return ray;
    // The output camera stands at the shaken pose; carry the ray over to the raw one.
    const engine::CameraState& s = b->CurrentState();
    const engine::Transform* t = cam->GetTransform();
    // A camera placed by something else than the brain (before its first update) has no raw pose.
    if (glm::length(s.FinalPosition() - t->Position()) > 1e-3f) return ray;
    // undo turns the shaken orientation into the raw one. The origin is rotated as an offset from
    // the camera's position and then set at the raw position; without shake undo is the identity
    // and the ray stays as it was.
    const engine::Quaternion undo = s.rawOrientation * glm::inverse(t->Rotation());
    ray.origin = s.rawPosition + undo * (ray.origin - t->Position());
    ray.direction = glm::normalize(undo * ray.direction);
    return ray;
}

void VirtualCameraUpdater::AtFirstFrame() {
    _brain = GetComponent<engine::CameraBrain>();
    _isManual = _brain && _brain->IsManual();
}

void VirtualCameraUpdater::EachLateFrame() {
    if (!_isManual) return;
    // The brain moves before the event, so listeners read this frame's camera pose. Without a
    // manual brain the event is not raised here.
    if (engine::CameraBrain* b = _brain.Get()) b->ManualUpdate();
    CameraUpdated.Invoke();
}

engine::Vector2 CrossHairHandler::GetPosition() const {
    engine::UiRect* r = _rectTransform.Get();
    if (!r) return engine::Vector2(0);
    const engine::Rect w = r->WorldRect();
    return {w.x + w.width * 0.5f, w.y + w.height * 0.5f};
}

void ParticleManager::Show(Effect effect, engine::Vector3 position) {
    if (effect != Effect::Hit) return;
    // From the effects' pool: the spark goes back to it when its animation ends.
    if (engine::SceneObject* tpl = hitParticle.Get())
        if (engine::SceneObject* spark = SpellObjectPool::TakeUnder(tpl, GetTransform())) {
            spark->GetTransform()->SetPositionAndRotation(position, engine::Quat::Identity());
            RestartEffectAnimation(spark);
        }
}

void AutoDisabler::Show(engine::Vector3 position) {
    GetTransform()->SetPosition(position);
    GetSceneObject()->SetActive(true);
    // A new Show restarts the wait: with disableTime 1, calls at 0 s and 0.6 s hide the object at
    // 1.6 s instead of 1 s.
    StopAllRoutines();
    StartRoutine(HideLater());
}

void AutoDisabler::Hide() {
    StopAllRoutines();
    GetSceneObject()->SetActive(false);
}

engine::Routine AutoDisabler::HideLater() {
    co_await engine::WaitSeconds(disableTime);
    GetSceneObject()->SetActive(false);
}

void PlayerSaveZone::Touch(engine::SceneObject* other) {
    if (!other) return;
    Enemy* e = other->GetComponentInParent<Enemy>();
    if (!e || !e->InAttackMode() || !e->IsAlive()) return;
    e->Attack();
    EnterSaveZone.Invoke();
}

void PlayerSaveZone::ContactBegins(const engine::Collision& collision) {
    // The body's object is preferred to the collider's, which may be a child of it; Touch then
    // searches for the Enemy from there upward.
    if (engine::Rigidbody* b = collision.rigidbody)
        Touch(b->GetSceneObject());
    else if (collision.collider)
        Touch(collision.collider->GetSceneObject());
}

void PlayerSaveZone::OverlapBegins(engine::Collider* other) {
    if (!other) return;
    engine::Rigidbody* b = other->AttachedRigidbody();
    Touch(b ? b->GetSceneObject() : other->GetSceneObject());
}

}  // namespace game
