/*
 * Turns the deaths of single damageables into lost limbs and finally the death of the whole body.
 * A damageable's OnDeath reaches its Limb, which raises Detached, and Body then counts the loss or
 * dies at once. Body::Init makes both subscriptions, so no loss is noticed before it has run.
 */
#include "game/combat/Body.h"

namespace game {

void LimbVisual::HideUsingScale() {
    GetTransform()->SetLocalScale(engine::Vector3(0));
}

void LimbVisual::ShowUsingScale() {
    GetTransform()->SetLocalScale(engine::Vector3(1));
}

void Limb::Init() {
    _rigidbody = GetComponent<engine::Rigidbody>();
    _collider = GetComponent<engine::Collider>();
    Damageable* d = _damageable.Get();
    // Init may run again for the same damageable, and a second subscription would report one death
    // twice.
    if (!d || _subscribedTo.Get() == d) return;
    d->OnDeath.Add(this, &Limb::OnDeath);
    _subscribedTo = d;
}

void Limb::OnDeath() {
    if (_isDetached) return;
    Detached.Invoke(this);
    _isDetached = true;
}

Damageable::Team Limb::Team() const {
    Damageable* d = _damageable.Get();
    return d ? d->CurrentTeam() : Damageable::Team::Neitral;
}

void Limb::SetTeam(Damageable::Team team) {
    if (Damageable* d = _damageable.Get()) d->SetCurrentTeam(team);
}

void Limb::WhenDestroyed() {
    if (Damageable* d = _subscribedTo.Get()) d->OnDeath.Remove(this, &Limb::OnDeath);
    _subscribedTo = nullptr;
}

void Body::Init() {
    auto add = [this](Limb* limb) {
        if (!limb) return;
        limb->Init();
        // A limb already listened to is skipped, so repeated Init calls or a limb listed twice
        // cannot count one loss twice.
        for (const auto& s : _subscribed)
            if (s.Get() == limb) return;
        limb->Detached.Add(this, &Body::OnLimbDetached);
        _subscribed.emplace_back(limb);
    };
    add(head.Get());
    add(torso.Get());
    for (const auto& l : smallLimbs) add(l.Get());
}

void Body::OnLimbDetached(Limb* limb) {
    // The limb raises Detached before it marks itself: a second report of the same loss is ignored.
    if (!limb || limb->IsDetached()) return;
    if (limb != head.Get() && limb != torso.Get()) {
        // With the default threshold of 3, the first two small limbs return at counts 1 and 2, and
        // the third goes on to Death.
        ++_detachedParts;
        if (_detachedParts < detachedPartsToDeath) return;
    }
    Death();
}

void Body::Death() {
    if (_isDead) return;
    // Set before Dead is raised, so a listener that calls Death again returns at once.
    _isDead = true;
    Dead.Invoke();
}

void Body::SetTeam(Damageable::Team team) {
    if (Limb* l = head.Get()) l->SetTeam(team);
    if (Limb* l = torso.Get()) l->SetTeam(team);
    for (const auto& r : smallLimbs)
        if (Limb* l = r.Get()) l->SetTeam(team);
}

void Body::WhenDestroyed() {
    for (const auto& r : _subscribed)
        if (Limb* l = r.Get()) l->Detached.Remove(this, &Body::OnLimbDetached);
    _subscribed.clear();
}

void LimbDummyBehavior::OnDetached() {
    if (!_dummyPrefab.Get()) return;
    if (engine::SceneObject* dummy = _dummy.Get()) engine::Object::Destroy(dummy);
}

}  // namespace game
