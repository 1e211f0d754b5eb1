#include "game/gameplay/entities/SuctionEntityBase.h"

#include <algorithm>

#include "engine/anim/Tween.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/combat/DamageCollider.h"
#include "game/combat/DamageZones.h"
#include "game/gameplay/player/PlayerServices.h"

namespace game {

using engine::Vector3;

void SuctionEntityBase::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_rigidbody>("_rigidbody");
    b.Field<&Self::_pointForChangeScale>("_pointForChangeScale");
    b.Field<&Self::_damageCollider>("_damageCollider");
    b.Field<&Self::_suctionDelay>("_suctionDelay");
}

engine::Rigidbody* SuctionEntityBase::Body() const {
    return _rigidbody.Get();
}
DamageCollider* SuctionEntityBase::GetDamageCollider() const {
    return _damageCollider.Get();
}

void SuctionEntityBase::StartCapture(CaptureCallback captureCallback) {
    if (IsShoted) return;
    if (!IsActiveAndEnabled()) return;
    // A second enter while waiting restarts the wait instead of running two.
    StopCapture();
    _pendingCapture = StartRoutine(Capture(std::move(captureCallback)));
}

void SuctionEntityBase::StopCapture() {
    if (_pendingCapture) StopRoutine(_pendingCapture);
    _pendingCapture = {};
}

engine::Routine SuctionEntityBase::Capture(CaptureCallback captureCallback) {
    co_await engine::WaitSeconds(_suctionDelay);
    _pendingCapture = {};
    captureCallback.Invoke(this);
}

engine::AnimationCurve SuctionEntityBase::SetupScaleCurve() const {
    const float s = GetTransform()->LocalScale().x;
    engine::AnimationCurve curve;
    curve.AddKey(0.0f, s);
    if (_pointForChangeScale > 0.0f && _pointForChangeScale < 1.0f) curve.AddKey(_pointForChangeScale, s);
    curve.AddKey(1.0f, 0.0f);
    curve.SmoothTangents();
    return curve;
}

engine::Routine SuctionEntityBase::MoveTo(engine::Transform* targetPoint, float speed) {
    return Flight(targetPoint, speed);
}

void SuctionEntityBase::FlightShape(float& halfSize, Vector3& centreOffset) const {
    halfSize = 0.5f;
    centreOffset = Vector3(0);
    // The prop's own collider spans all its parts; a mesh is only one of them.
    const engine::Collider* c = GetSceneObject()->GetComponent<engine::Collider>();
    const engine::Renderer* r = c ? nullptr : GetSceneObject()->GetComponentInChildren<engine::Renderer>();
    const float scale = GetTransform()->LocalScale().x;
    if ((!c && !r) || scale <= 1e-4f) return;
    const engine::Bounds b = c ? c->Bounds() : r->WorldBounds();
    halfSize = std::max({b.extents.x, b.extents.y, b.extents.z}) / scale;
    centreOffset = (b.center - GetTransform()->Position()) / scale;
}

namespace {
float SmoothStep(float from, float to, float x) {
    const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

engine::Routine SuctionEntityBase::Flight(engine::Transform* targetPoint, float speed) {
    // The routine runs on the weapon: the entity may be destroyed under it, so check before each step.
    engine::Ref<SuctionEntityBase> self(this);
    engine::Transform* t = GetTransform();
    const engine::AnimationCurve curve = SetupScaleCurve();
    const Vector3 start = t->Position();
    const Vector3 end = targetPoint ? targetPoint->Position() : start;
    float halfSize = 0.5f;
    Vector3 centreOffset(0);
    FlightShape(halfSize, centreOffset);
    // Bent down, in the camera's sense of down, by a fifth of the way, but never below where it
    // started or ends: an item taken off the floor skims it and rises into the muzzle from below,
    // out of the middle of the view, where the next target is.
    engine::Camera* cam = engine::Camera::Main();
    const Vector3 down = cam ? -cam->GetTransform()->Up() : Vector3(0, -1, 0);
    Vector3 bend = (start + end) * 0.5f + down * (0.2f * glm::length(end - start));
    bend.y = std::max(bend.y, std::min(start.y, end.y));
    auto sizeSeen = [&](Vector3 at, float scale) {
        if (!cam) return 0.0f;
        const float d = glm::length(at + centreOffset * scale - cam->GetTransform()->Position());
        return d > 1e-3f ? halfSize * scale / d : 1e9f;
    };
    const float startScale = curve.Evaluate(0.0f);
    const float seenAtStart = sizeSeen(start, startScale);
    float progress = 0.0f;
    InSuctionProcess = true;
    if (engine::Rigidbody* b = _rigidbody.Get()) b->SetIsKinematic(true);
    while (progress < 1.0f) {
        progress += engine::Time::DeltaTime() * speed;
        const float p = std::min(progress, 1.0f);
        const Vector3 at = (1 - p) * (1 - p) * start + 2 * (1 - p) * p * bend + p * p * end;
        float scale = curve.Evaluate(progress);
        // Over the first third of the way the most it may show goes from its size at the start
        // to the cap; closer to the lens it shrinks instead of growing over the view.
        if (cam && scale > 0.0f) {
            const float allowed = seenAtStart + (std::min(seenAtStart, FlightSizeOnScreen) - seenAtStart) *
                                                    SmoothStep(0.0f, 0.35f, p);
            const float seen = sizeSeen(at, scale);
            if (seen > allowed && seen > 0.0f) scale *= allowed / seen;
        }
        t->SetPosition(at);
        t->SetLocalScale(Vector3(scale));
        co_await engine::NextFrame();
        if (!self) co_return;
    }
}

void SuctionEntityBase::CommonPrepareForPush() {
    if (DamageCollider* dc = _damageCollider.Get()) {
        dc->SetTeam(Damageable::Team::Player);
        dc->CheckCollision(true);
        if (!_hitSubscribed) {
            dc->DamageDealed.Add(this, &SuctionEntityBase::OnHit);
            _hitSubscribed = true;
        }
    }
    GetSceneObject()->SetActive(true);
}

void SuctionEntityBase::PrepareForPush() {
    CommonPrepareForPush();
}

void SuctionEntityBase::OnHit(Vector3 point) {
    if (ParticleManager* pm = ParticleManager::Instance()) pm->Show(ParticleManager::Effect::Hit, point);
    engine::Object::Destroy(GetSceneObject());
}

engine::Routine SuctionEntityBase::AutoDestroy() {
    co_await engine::WaitSeconds(5.0f);
    engine::Object::Destroy(GetSceneObject());
}

void SuctionEntityBase::WhenDestroyed() {
    if (_hitSubscribed)
        if (DamageCollider* dc = _damageCollider.Get())
            dc->DamageDealed.Remove(this, &SuctionEntityBase::OnHit);
    _hitSubscribed = false;
}

// --- SuctionProps ----------------------------------------------------------------------------------
void SuctionProps::Init(IEntityHandler<SuctionProps>* handler) {
    _startingScale = GetTransform()->LocalScale();
    _entityHandler = handler;
}

void SuctionProps::DoDisable() {
    GetTransform()->SetLocalScale(_startingScale);
    if (engine::Rigidbody* b = _rigidbody.Get()) {
        b->SetVelocity(Vector3(0));
        b->SetAngularVelocity(Vector3(0));
    }
    GetSceneObject()->SetActive(false);
}

void SuctionProps::Push(engine::Transform* from, Vector3 dir, float velocity) {
    engine::Transform* t = GetTransform();
    if (from) t->SetPosition(from->Position());
    if (engine::Rigidbody* b = _rigidbody.Get()) {
        b->SetUseGravity(true);
        b->SetIsKinematic(false);
        b->AddForce(dir * velocity, engine::ForceMode::Impulse);
    }
    // It grows out of the muzzle instead of filling the view at once.
    t->SetLocalScale(_startingScale * 0.25f);
    engine::Tween::Scale(t, _startingScale, 0.1f);
    IsShoted = true;
    StartRoutine(AutoDestroy());
}

void SuctionProps::LeaveHandler() {
    if (IEntityHandler<SuctionProps>* h = _entityHandler.Get()) h->RemoveFromList(this);
}

void SuctionProps::WhenDisabled() {
    LeaveHandler();
}

void SuctionProps::WhenDestroyed() {
    SuctionEntityBase::WhenDestroyed();
    LeaveHandler();
}

}  // namespace game
