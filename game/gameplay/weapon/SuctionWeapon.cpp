/*
 * Sucks entities in, stores them and fires them out again. In suction mode the area's collider
 * finds entities, each of which is handed the ItemFound event; the weapon answers that event by
 * flying the entity to the shot point and stacking it in _items. TryShoot takes items from that
 * stack, or makes new projectiles when ammunition is unlimited. The fill lights, display and
 * effects follow from these steps. Init must run before shooting or sucking, as it supplies the
 * config and the area, and the mode decides whether the area is on.
 */
#include "game/gameplay/weapon/SuctionWeapon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/combat/EffectLifetime.h"
#include "game/combat/SpellWeapon.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/weapon/WeaponConfig.h"

namespace game {

using engine::Vector3;

// --- CollisionAreaBase / SuctionArea -------------------------------------------------------------
void CollisionAreaBase::OverlapEnds(engine::Collider* other) {
    OnExit(other);
}

void SuctionArea::Init() {
    _sphereCollider = GetComponent<engine::SphereCollider>();
    if (engine::SphereCollider* s = _sphereCollider.Get()) s->SetRadius(_radius);
    if (engine::Transform* v = _visual.Get()) {
        // A scale of twice the radius fits a visual that is one unit across.
        v->SetLocalScale(Vector3(2.0f * _radius));
        // Its own copy of the material: the fade must not reach other users of the shared one.
        if (!_visualRenderer) {
            // Taken at the first Init only: later the material carries a faded alpha, and reading
            // it again would make that the new base colour.
            _visualRenderer = v->GetSceneObject()->GetComponent<engine::MeshRenderer>();
            if (engine::MeshRenderer* r = _visualRenderer.Get())
                if (engine::Material* m = r->GetMaterial()) _visualColor = m->GetColor();
        }
    }
    _itemsInSphere.reserve(16);
    DoDisable();
}

void SuctionArea::DoEnable() {
    _isOn = true;
    if (engine::SphereCollider* s = _sphereCollider.Get()) s->SetEnabled(true);
    if (engine::Transform* v = _visual.Get()) v->GetSceneObject()->SetActive(true);
    FadeWithNearness();
}

void SuctionArea::DoDisable() {
    _isOn = false;
    if (engine::SphereCollider* s = _sphereCollider.Get()) s->SetEnabled(false);
    if (engine::Transform* v = _visual.Get()) v->GetSceneObject()->SetActive(false);
    // The waits are cancelled here by hand, since OnExit does so only for an entity that really
    // left. With the list cleared afterwards, a later Forget finds nothing to remove.
    for (const engine::Ref<SuctionEntityBase>& e : _itemsInSphere)
        if (SuctionEntityBase* entity = e.Get()) entity->StopCapture();
    _itemsInSphere.clear();
}

void SuctionArea::SetPosition(Vector3 position) {
    GetTransform()->SetPosition(position);
    FadeWithNearness();
}

void SuctionArea::FadeWithNearness() {
    engine::MeshRenderer* r = _visualRenderer.Get();
    engine::Camera* cam = engine::Camera::Main();
    if (!r || !cam) return;
    const float d = glm::length(GetTransform()->Position() - cam->GetTransform()->Position());
    // whole lies at least 0.001 beyond nearest, so the division below is defined even if the two
    // settings are equal or swapped.
    const float nearest = _fadeNear, whole = std::max(static_cast<float>(_fadeFar), nearest + 1e-3f);
    const float t = std::clamp((d - nearest) / (whole - nearest), 0.0f, 1.0f);
    // Smoothstep, flat at both ends: with limits 1 and 3, a distance of 1.5 gives t = 0.25 and a
    // look of about 0.16, while 2 gives 0.5.
    _lookShown = t * t * (3.0f - 2.0f * t);
    r->SetEnabled(_lookShown > 0.0f);
    if (engine::Material* m = r->GetMaterial()) {
        // Starts from the stored base colour each time, so repeated fades do not multiply up.
        engine::Color c = _visualColor;
        c.a *= _lookShown;
        m->SetColor(c);
    }
}

SuctionEntityBase* SuctionArea::EntityOf(engine::Collider* c) {
    if (!c) return nullptr;
    engine::Rigidbody* body = c->AttachedRigidbody();
    return body ? body->GetComponent<SuctionEntityBase>() : nullptr;
}

void SuctionArea::OnEnter(engine::Collider* other) {
    // A spell's projectile caught in the area is taken out of the air.
    if (ProjectileBase* p =
            other ? other->GetSceneObject()->GetComponentInParent<ProjectileBase>() : nullptr) {
        p->Absorb();
        return;
    }
    SuctionEntityBase* e = EntityOf(other);
    if (!e) return;
    // The entity is handed the event that TrySuckItem listens to, so the area itself does not need
    // to know the weapon.
    e->StartCapture(ItemFound);
    _itemsInSphere.emplace_back(e);
}

void SuctionArea::OnExit(engine::Collider* other) {
    SuctionEntityBase* e = EntityOf(other);
    if (!e) return;
    // Only a real departure cancels the wait; an entity switched off or destroyed has no wait left.
    if (engine::Physics::EndCause() == engine::ContactEnd::Left) e->StopCapture();
    Forget(e);
}

void SuctionArea::Forget(SuctionEntityBase* e) {
    // Removes one entry at most and returns at once, because erase invalidates the iterator. An
    // entity listed twice stays listed once.
    for (auto it = _itemsInSphere.begin(); it != _itemsInSphere.end(); ++it)
        if (it->Get() == e) {
            _itemsInSphere.erase(it);
            return;
        }
}

// --- FillIndicator ---------------------------------------------------------------------------------
void FillIndicator::Init(int max, int value) {
    _maxValue = max;
    UpdateIndication(value);
}

// Rounds down to tenths of the capacity: 7 of 20 gives 3.5 and lights 3, a full gun lights 10, and
// 1 of 20 still lights none.
void FillIndicator::UpdateIndication(int value) {
    // A gun without capacity lights nothing rather than dividing by zero.
    _lit = _maxValue > 0 ? static_cast<int>(std::floor(static_cast<float>(value) / _maxValue * 10.0f)) : 0;
    Refresh();
}

void FillIndicator::Refresh() {
    // A light past _lit, or one without an on-material at its index, gets the off-material.
    // PlayerSkins::Apply also calls this after it has recoloured the on-materials.
    for (size_t i = 0; i < _meshIndicators.size(); ++i) {
        engine::MeshRenderer* r = _meshIndicators[i].Get();
        if (!r) continue;
        engine::Material* m = static_cast<int>(i) < _lit && i < _onIndicatorMaterials.size()
                                  ? _onIndicatorMaterials[i].Get()
                                  : _offIndicatorMaterial.Get();
        if (r->SharedMaterial() != m) r->SetSharedMaterial(m);
    }
}

// --- DisplayIndicator ------------------------------------------------------------------------------
void DisplayIndicator::Init(SuctionWeapon* weapon) {
    _weapon = weapon;
    // Drops the subscriptions of an earlier Init, so each event arrives once.
    _disposal.Dispose();
    _disposal.Add(EventManager::Add(PlayerEnum::WeaponModeSwitched, this, &DisplayIndicator::OnModeSwitched));
    _disposal.Add(EventManager::Add(LevelEnum::SetNextStage, this, &DisplayIndicator::OnNextStage));
}

void DisplayIndicator::OnModeSwitched(SuctionWeapon::WeaponMode mode) {
    if (mode == SuctionWeapon::WeaponMode::SuckIn)
        Show(_suckInConfig, 0);
    else if (mode == SuctionWeapon::WeaponMode::PushOut)
        Show(_pushOutConfig, 1);
}

void DisplayIndicator::OnNextStage() {
    Show(_nextStageConfig, 2);
}

void DisplayIndicator::Show(const DisplayConfig& config, int which) {
    _shown = which;
    if (engine::MeshRenderer* r = _meshRenderer.Get()) {
        std::vector<engine::Material*> mats = r->SharedMaterials();
        if (_materialIndex >= 0 && static_cast<size_t>(_materialIndex) < mats.size()) {
            // The list is a local copy; only this slot changes and the whole list is then handed
            // back, so the other slots keep their materials.
            mats[static_cast<size_t>(_materialIndex)] = config._displayMaterial.Get();
            r->SetSharedMaterials(mats);
        }
    }
    // All go off before the chosen one goes on, so an object used by two configs still ends up
    // active.
    for (const DisplayConfig* c : {&_nextStageConfig, &_suckInConfig, &_pushOutConfig})
        if (engine::SceneObject* go = c->_indicator.Get()) go->SetActive(false);
    if (engine::SceneObject* go = config._indicator.Get()) go->SetActive(true);
}

// --- SuctionAnimation ------------------------------------------------------------------------------
void SuctionAnimation::WhenCreated() {
    engine::Transform* t = _transform.Get();
    if (!t) return;
    std::vector<engine::Transform*> children = t->Children();
    for (engine::Transform* c : children) engine::Object::Destroy(c->GetSceneObject());
}

void SuctionAnimation::Spawn() {
    engine::Transform* t = _transform.Get();
    engine::SceneObject* tpl = _template.Get();
    if (!t || !tpl) return;
    // From the effects' pool: the pop goes back to it when its animation ends.
    RestartEffectAnimation(SpellObjectPool::TakeUnder(tpl, t));
}

// --- ParticleWithCooldown --------------------------------------------------------------------------
bool ParticleWithCooldown::InCooldown() const {
    return _inCooldown && engine::Time::TimeSinceStart() < _cooldownEnds;
}

void ParticleWithCooldown::Play() {
    if (InCooldown()) return;
    if (engine::ParticleSystem* p = _effect.Get()) p->Play();
    // The pause starts even without an effect, and calls that come during it are dropped, not
    // queued.
    _inCooldown = true;
    const float wait = _isRandom ? engine::Random::Range(_minCooldown, _maxCooldown) : _minCooldown;
    _cooldownEnds = engine::Time::TimeSinceStart() + wait;
}

// --- SuctionWeapon ---------------------------------------------------------------------------------
void SuctionWeapon::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_shotPoint>("_shotPoint");
    b.Field<&Self::_animator>("_animator");
    b.Field<&Self::_suctionEffect>("_suctionEffect");
    b.Field<&Self::_pushOutEffect>("_pushOutEffect");
    b.Field<&Self::_fillIndicator>("_fillIndicator");
    b.Field<&Self::_suctionAnimation>("_suctionAnimation");
    b.Field<&Self::_displayIndicator>("_displayIndicator");
    b.Field<&Self::_suckInEffect>("_suckInEffect");
}

// Hashed once here so that a shot does not have to name the animation state by string.
SuctionWeapon::SuctionWeapon() : _shootAnimHash(engine::Animator::StringToHash("ShotOUT")) {}

WeaponConfig* SuctionWeapon::Config() const {
    return _weaponConfig.Get();
}

void SuctionWeapon::Init(SuctionArea* suctionArea) {
    _weaponConfig = WeaponConfig::Instance();
    // A repeated Init would otherwise leave the weapon subscribed to the old area, or twice to the
    // same one.
    if (_suctionArea) _suctionArea->ItemFound.Remove(this, &SuctionWeapon::TrySuckItem);
    _suctionArea = suctionArea;
    if (suctionArea) suctionArea->ItemFound.Add(this, &SuctionWeapon::TrySuckItem);
    _items.reserve(static_cast<size_t>(Config() ? Config()->MaxItemsCount.Value() : 10) + 8);
    if (FillIndicator* f = _fillIndicator.Get())
        f->Init(Config() ? Config()->MaxItemsCount.Value() : 0, AmmoCount());
    if (DisplayIndicator* d = _displayIndicator.Get()) d->Init(this);
    // The display is already subscribed by now, so it hears this first switch and shows the
    // push-out state; the area starts switched off.
    SwitchWeaponMode(WeaponMode::PushOut);
    _disposal.Dispose();
    _disposal.Add(EventManager::Add(PlayerEnum::SwitchWeaponMode, this, &SuctionWeapon::SwitchWeaponMode));
    _initialised = true;
}

void SuctionWeapon::WhenDestroyed() {
    _disposal.Dispose();
    if (_suctionArea) _suctionArea->ItemFound.Remove(this, &SuctionWeapon::TrySuckItem);
}

void SuctionWeapon::SwitchWeaponMode(WeaponMode mode) {
    // Set before the event, so a listener that reads Mode sees the new value.
    Mode = mode;
    EventManager::Invoke(PlayerEnum::WeaponModeSwitched, mode);
    SuctionArea* area = _suctionArea.Get();
    engine::SceneObject* effect = _suctionEffect.Get();
    if (mode == WeaponMode::PushOut) {
        if (area) area->DoDisable();
        if (effect) effect->SetActive(false);
    } else {
        if (area) area->DoEnable();
        if (effect) effect->SetActive(true);
    }
}

bool SuctionWeapon::IsCooldown() const {
    return _isCooldown && engine::Time::TimeSinceStart() < _cooldownEnds;
}

void SuctionWeapon::TryShoot(Vector3 targetPos) {
    // The cooldown ends by time instead of by a scheduled call: the same moment, no routine per shot.
    if (_isCooldown && !IsCooldown()) ResetCooldown();
    if (_isCooldown) return;
    WeaponConfig* c = Config();
    if (!c) return;
    if (c->InfiniteAmmo || HasItems()) Shoot(targetPos);
}

void SuctionWeapon::TrySuckItem(SuctionEntityBase* entity) {
    WeaponConfig* c = Config();
    if (!entity || !c) return;
    if (!entity->CanSuckIn() || AmmoCount() >= c->MaxItemsCount) return;
    if (!IsActiveAndEnabled()) return;
    StartRoutine(SuctionProcess(engine::Ref<SuctionEntityBase>(entity)));
}

engine::Routine SuctionWeapon::SuctionProcess(engine::Ref<SuctionEntityBase> entity) {
    ++_inFlight;
    co_await entity->MoveTo(_shotPoint.Get(), Config()->SuctionSpeed);
    --_inFlight;
    // The entity may have been destroyed during the flight, so it is fetched again from the Ref;
    // the count in _inFlight is lowered either way.
    if (SuctionEntityBase* e = entity.Get()) AddItem(e);
}

void SuctionWeapon::AddItem(SuctionEntityBase* entity) {
    entity->DoDisable();
    _items.emplace_back(entity);
    if (SuctionAnimation* a = _suctionAnimation.Get()) a->Spawn();
    if (ParticleWithCooldown* p = _suckInEffect.Get()) p->Play();
    if (FillIndicator* f = _fillIndicator.Get()) f->UpdateIndication(AmmoCount());
    FillChanged.Invoke(AmmoCount());
}

void SuctionWeapon::Shoot(Vector3 targetPos) {
    WeaponConfig* c = Config();
    engine::Transform* shotPoint = _shotPoint.Get();
    if (!c || !shotPoint) return;
    SuctionEntityBase* projectile = nullptr;
    if (!c->InfiniteAmmo) {
        // Items destroyed while stored (a level torn down around them) are skipped.
        while (!_items.empty() && !projectile) {
            // The newest item leaves first. Dead references are popped on the way: with a live
            // item below two dead ones, one shot removes all three.
            projectile = _items.back().Get();
            _items.pop_back();
        }
    } else if (SuctionEntityBase* tpl = c->Projectile.Get()) {
        projectile = engine::Instantiate(tpl, shotPoint->Position(), engine::Quat::Identity());
    }
    if (projectile) {
        const Vector3 p = shotPoint->Position();
        projectile->PrepareForPush();
        const Vector3 dir = engine::Vec::Normalized(targetPos - p);
        projectile->Push(shotPoint, dir, static_cast<float>(c->ShotPower));
        // Starting at time 0 replays the animation from the beginning even when the last shot's is
        // still running.
        if (engine::Animator* a = _animator.Get()) a->Play(_shootAnimHash, 0, 0.0f);
        if (FillIndicator* f = _fillIndicator.Get()) f->UpdateIndication(AmmoCount());
        if (engine::ParticleSystem* fx = _pushOutEffect.Get()) fx->Play();
        // The cooldown starts only when something was fired, so an attempt that found no
        // projectile can be repeated at once.
        _isCooldown = true;
        _cooldownEnds = engine::Time::TimeSinceStart() + c->ShotCooldownTime;
        FillChanged.Invoke(AmmoCount());
    }
    // The shot that takes the last item raises this itself, without waiting for another attempt.
    if (_items.empty()) NoAmmo.Invoke();
}

}  // namespace game
