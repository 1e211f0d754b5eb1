#include "game/gameplay/entities/SuctionEntityBase.h"

#include "engine/anim/Tween.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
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

engine::Routine SuctionEntityBase::Flight(engine::Transform* targetPoint, float speed) {
    // The routine runs on the weapon: the entity may be destroyed under it, so check before each step.
    engine::Ref<SuctionEntityBase> self(this);
    engine::Transform* t = GetTransform();
    const engine::AnimationCurve curve = SetupScaleCurve();
    const Vector3 start = t->Position();
    const Vector3 end = targetPoint ? targetPoint->Position() : start;
    float progress = 0.0f;
    InSuctionProcess = true;
    if (engine::Rigidbody* b = _rigidbody.Get()) b->SetIsKinematic(true);
    while (progress < 1.0f) {
        progress += engine::Time::DeltaTime() * speed;
        t->SetPosition(start + (end - start) * std::min(progress, 1.0f));
        t->SetLocalScale(Vector3(curve.Evaluate(progress)));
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
