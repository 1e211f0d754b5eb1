/*
 * Carries one enemy from waiting through fighting to a corpse by reacting to its components'
 * events. The walker's speed picks the walk or idle animation, a landed strike stops the walk, and
 * the damageable's death runs Kill. Init has to come first: it subscribes these handlers and sets
 * _isAlive, without which Kill returns at once. Kill(true) leads on to the corpse routine, which
 * waits, recolours the body, runs the death effect and finally raises DestroyEnemy. Component
 * references are tested for null before use, so an enemy may lack some of them.
 */
#include "game/combat/Enemy.h"

#include "engine/core/SceneObject.h"

namespace game {

namespace {
// Walks depth first, so a parent is listed before its children. An inactive object ends the walk
// there: its whole subtree is left out, even children that are active themselves.
void SaveTransforms(engine::Transform* t, std::vector<engine::Ref<engine::Transform>>& out) {
    if (!t->GetSceneObject()->ActiveInHierarchy()) return;
    out.emplace_back(t);
    for (engine::Transform* c : t->Children()) SaveTransforms(c, out);
}
}  // namespace

void Enemy::Init() {
    _aiConfig = AIConfig::Instance();
    // Init may run again on the same enemy; the flag keeps the handlers from being added twice.
    if (!_subscribed) {
        if (Damageable* d = _damageable.Get()) d->OnDeath.Add(this, &Enemy::OnDamageableDeath);
        if (AIFollowPlayer* walker = _aiFollowPlayer.Get()) walker->Moved.Add(this, &Enemy::OnMoved);
        if (DamageCollider* strike = _damageableCollider.Get())
            strike->DamageDealed.Add(this, &Enemy::OnStrikeLanded);
        _subscribed = true;
    }
    if (AIFollowPlayer* walker = _aiFollowPlayer.Get()) walker->SetEnabled(false);
    // Gives back the team that Sleep stored, so a sleeper regains its own team rather than a fixed
    // one.
    if (_asleep) {
        _asleep = false;
        if (Damageable* d = _damageable.Get()) d->SetCurrentTeam(_awakeTeam);
    }
    _isAlive = true;
    _children.clear();
    _saved.clear();
    SaveTransforms(GetTransform(), _children);
    _saved.reserve(_children.size());
    // Entry i of _saved is the pose of entry i of _children. ResetBodyTransform pairs them by
    // index, so both lists must be rebuilt together.
    for (const auto& t : _children) _saved.push_back({t->LocalPosition(), t->LocalRotation()});
}

void Enemy::Sleep() {
    // A living enemy cannot be put to sleep, and a second call must not overwrite _awakeTeam with
    // the neutral team set below.
    if (_asleep || _isAlive) return;
    _asleep = true;
    if (Damageable* d = _damageable.Get()) {
        _awakeTeam = d->CurrentTeam();
        d->SetCurrentTeam(Damageable::Team::Neitral);
    }
}

void Enemy::TurnOnLogic() {
    // With _onAI off, attack mode is not entered either, so a RangeAttackEnemy on this enemy does
    // not start its weapon.
    if (!_onAI) return;
    _inAttackMode = true;
    if (AIFollowPlayer* walker = _aiFollowPlayer.Get()) walker->SetEnabled(true);
}

void Enemy::OnMoved(float speed) {
    if (BodyAnimationControl* anim = _bodyAnimationControl.Get())
        anim->Play(speed > _moveThreshold ? BodyAnimationControl::BodyAnimType::Walk
                                          : BodyAnimationControl::BodyAnimType::Idle);
}

void Enemy::OnStrikeLanded(engine::Vector3 point) {
    (void)point;
    Attack();
}

void Enemy::Attack() {
    if (AIFollowPlayer* walker = _aiFollowPlayer.Get()) walker->SetEnabled(false);
    if (BodyAnimationControl* anim = _bodyAnimationControl.Get())
        anim->Play(BodyAnimationControl::BodyAnimType::Attack);
}

void Enemy::SetTeam(Damageable::Team team) {
    if (Damageable* d = _damageable.Get()) d->SetCurrentTeam(team);
}

void Enemy::Kill(bool destroy) {
    // The first death wins: damage that kills an enemy already taken with Kill(false) does nothing
    // here.
    if (!_isAlive) return;
    // Handlers run before the state changes below, so they still see IsAlive() as true.
    Dead.Invoke(this);
    if (engine::SceneObject* shadow = _fakeShadow.Get()) shadow->SetActive(false);
    if (BodyAnimationControl* anim = _bodyAnimationControl.Get()) anim->SetIsActive(false);
    // A dead body stops walking; the walker would otherwise keep placing the hips' parent.
    if (AIFollowPlayer* walker = _aiFollowPlayer.Get()) walker->SetEnabled(false);
    // The parts now collide on their own: the standing body's capsule stays only as a volume
    // (the gun still finds the corpse through it), so the falling parts do not hit it.
    if (engine::Collider* body = _bodyCollider.Get()) body->SetIsTrigger(true);
    if (game::Ragdoll* ragdoll = _ragdoll.Get()) ragdoll->SetIsActive(true);
    Damageable* damageable = _damageable.Get();
    if (damageable) damageable->SetCurrentTeam(Damageable::Team::Neitral);
    if (DamageCollider* strike = _damageableCollider.Get()) strike->SetTeam(Damageable::Team::Neitral);
    if (damageable) damageable->SetEnabled(false);
    _isAlive = false;
    // StartDestroyRoutine is public, so a corpse timer may already be running; left alone, it
    // would destroy an enemy that is being held.
    if (_corpseRoutine.IsRunning()) StopRoutine(_corpseRoutine);
    _corpseRoutine = {};
    if (!destroy) return;
    // The push needs the ragdoll to be active already, which was done above.
    if (game::Ragdoll* ragdoll = _ragdoll.Get(); ragdoll && damageable)
        ragdoll->AddForceInPoint(damageable->DamagePoint(), damageable->RagdollDir());
    StartDestroyRoutine();
}

void Enemy::StartDestroyRoutine() {
    if (_corpseRoutine.IsRunning()) StopRoutine(_corpseRoutine);
    _corpseRoutine = StartRoutine(WaitForDestroy());
}

engine::Routine Enemy::WaitForDestroy() {
    if (!_aiConfig.Get()) _aiConfig = AIConfig::Instance();
    const AIConfig* config = _aiConfig.Get();
    co_await engine::WaitSeconds(config ? config->CorpseTime() : 0.0f);
    _inDestroyAnimation = true;
    // The reference is read again because the config may have gone away while the routine was
    // suspended.
    config = _aiConfig.Get();
    if (engine::Material* grey = config ? config->DeathMaterial() : nullptr)
        for (const auto& r : _meshRenderer)
            if (engine::Renderer* renderer = r.Get()) renderer->SetSharedMaterial(grey);
    if (RagdollDeathEffect* effect = _deathEffect.Get()) {
        // The effect may finish after the enemy is gone, so the callback holds a Ref and checks it
        // instead of using a raw this.
        engine::Ref<Enemy> self(this);
        effect->Activate(_ragdoll.Get(), [self] {
            if (Enemy* e = self.Get()) e->DoDestroy();
        });
    } else {
        DoDestroy();
    }
}

void Enemy::DoDestroy() {
    DestroyEnemy.Invoke(this);
}

void Enemy::ResetBody() {
    game::Ragdoll* ragdoll = _ragdoll.Get();
    if (!ragdoll) return;
    if (EntityPhysics* physics = ragdoll->EntityPhysics()) physics->ResetVelocity();
    if (engine::Rigidbody* center = ragdoll->CenterBody()) {
        center->SetVelocity(engine::Vector3(0));
        center->SetAngularVelocity(engine::Vector3(0));
    }
}

void Enemy::ResetBodyTransform() {
    // A part destroyed since Init is skipped but keeps its slot, so the remaining poses still
    // match their parts.
    for (size_t i = 0; i < _children.size() && i < _saved.size(); ++i)
        if (engine::Transform* t = _children[i].Get())
            t->SetLocalPositionAndRotation(_saved[i].localPos, _saved[i].localRotation);
    ResetBody();
}

void Enemy::Unsubscribe() {
    if (!_subscribed) return;
    if (Damageable* d = _damageable.Get()) d->OnDeath.Remove(this, &Enemy::OnDamageableDeath);
    if (AIFollowPlayer* walker = _aiFollowPlayer.Get()) walker->Moved.Remove(this, &Enemy::OnMoved);
    if (DamageCollider* strike = _damageableCollider.Get())
        strike->DamageDealed.Remove(this, &Enemy::OnStrikeLanded);
    _subscribed = false;
}

void Enemy::WhenDestroyed() {
    Unsubscribe();
}

}  // namespace game
