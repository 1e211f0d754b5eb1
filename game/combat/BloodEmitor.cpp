/*
 * Two emitters with different triggers. One listens to the Damageable on its own object while
 * enabled and takes a pooled object for each TakeDamage event; the other instantiates templates as
 * its children and remembers them, so a full emission first destroys the previous set.
 */
#include "game/combat/BloodEmitor.h"

#include "game/combat/SpellWeapon.h"

namespace game {

void BloadEmitor::WhenCreated() {
    _damagable = GetComponent<Damageable>();
}

void BloadEmitor::WhenEnabled() {
    if (Damageable* d = _damagable.Get(); d && !_subscribed) {
        d->TakeDamage.Add(this, &BloadEmitor::OnTakeDamage);
        _subscribed = true;
    }
}

void BloadEmitor::WhenDisabled() {
    // The flag pairs each Add with one Remove, so repeated enabling cannot subscribe twice.
    if (Damageable* d = _damagable.Get(); d && _subscribed)
        d->TakeDamage.Remove(this, &BloadEmitor::OnTakeDamage);
    _subscribed = false;
}

void BloadEmitor::OnTakeDamage(int lost) {
    (void)lost;
    if (engine::SceneObject* prefab = _bloadPrefab.Get())
        SpellObjectPool::Take(prefab, GetTransform()->Position(), engine::Quaternion(1, 0, 0, 0));
}

void BloodEmitor::Emit() {
    Clear();
    for (const auto& p : _spawnedPrefabs)
        if (engine::SceneObject* prefab = p.Get()) Emit(prefab);
}

// Called directly, this adds to the existing instances, since only the overload without arguments
// clears first.
void BloodEmitor::Emit(engine::SceneObject* prefab) {
    if (!prefab) return;
    engine::Transform* t = GetTransform();
    if (engine::SceneObject* copy = engine::Instantiate(prefab, t->Position(), t->Rotation(), t))
        _bloodInstances.emplace_back(copy);
}

void BloodEmitor::Clear() {
    while (!_bloodInstances.empty()) {
        // An instance that is already gone gives null here, but its entry must still be popped for
        // the loop to end.
        if (engine::SceneObject* o = _bloodInstances.back().Get()) engine::Object::Destroy(o);
        _bloodInstances.pop_back();
    }
}

}  // namespace game
