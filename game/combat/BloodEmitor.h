// Blood and decoration emitters.
//   BloadEmitor   drops one blood object (from the effects' pool) on every loss of hit points
//   BloodEmitor   spawns its decoration templates as children on demand (editor reactions)
#pragma once

#include <vector>

#include "engine/core/SceneObject.h"
#include "game/combat/Damageable.h"

namespace game {

class BloadEmitor : public engine::Behaviour {
  public:
    SS_CLASS(BloadEmitor, engine::Behaviour)
    SS_FIELDS(_bloadPrefab)

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    void OnTakeDamage(int lost);

    engine::Ref<engine::SceneObject> _bloadPrefab;
    engine::Ref<Damageable> _damagable;
    bool _subscribed = false;
};

class IPrefabEmitor {
  public:
    virtual ~IPrefabEmitor() = default;
    virtual void Emit(engine::SceneObject* prefab) = 0;
};

class BloodEmitor : public engine::Behaviour, public IPrefabEmitor {
  public:
    SS_CLASS(BloodEmitor, engine::Behaviour)
    SS_FIELDS(_spawnedPrefabs)
    SS_METHOD_LIST(b.template Method<static_cast<void (Self::*)()>(&Self::Emit)>("Emit");
                   b.template Method<&Self::Clear>("Clear");)

    // Clears, then emits every template in order.
    void Emit();
    // An instance at the emitter's pose, as its child.
    void Emit(engine::SceneObject* prefab) override;
    // Destroys the instances that still exist.
    void Clear();
    size_t InstanceCount() const { return _bloodInstances.size(); }

    BloodEmitor() { _bloodInstances.reserve(2); }

  private:
    std::vector<engine::Ref<engine::SceneObject>> _spawnedPrefabs;
    std::vector<engine::Ref<engine::SceneObject>> _bloodInstances;  // used as a stack
};

}  // namespace game
