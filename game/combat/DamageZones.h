// Small stand-alone damage components.
//   DamagableKiller   kills a list of damageables (editor reactions)
//   IDamageable, Health, DamageDealer   simple hit points outside the team model, fed once
//   DestroyerZone     removes whole bodies that leave the play area
//   DestroyTrigger    removes itself when a member of a given team walks in
//   IEntityHandler    the owner of a list of spawned entities, told when one leaves play
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "game/combat/Damageable.h"

namespace game {

class DamagableKiller : public engine::Behaviour {
  public:
    SS_CLASS(DamagableKiller, engine::Behaviour)
    SS_FIELDS(_damagablesToKill)
    SS_METHODS(Kill)

    // The largest damage from Neitral to every entry, in order; empty entries are skipped.
    void Kill();

  private:
    std::vector<engine::Ref<Damageable>> _damagablesToKill;
};

class IDamageable {
  public:
    virtual ~IDamageable() = default;
    virtual void DealDamage(int value) = 0;
};

class Health : public engine::Behaviour, public IDamageable {
  public:
    SS_CLASS(Health, engine::Behaviour)
    SS_FIELDS(startHp)

    // Subtracts, raises OnGetDamage, and OnHealthEnded on every call that leaves it at 0 or less.
    void DealDamage(int value) override;
    int HP() const { return _hp; }

    engine::Event<> OnGetDamage;
    engine::Event<> OnHealthEnded;

    int startHp = 1;
    void WhenCreated() override { _hp = startHp; }

  private:
    int _hp = 0;
};

class DamageDealer : public engine::Behaviour {
  public:
    SS_CLASS(DamageDealer, engine::Behaviour)
    SS_FIELDS(_damageValue)

    bool IsCheckCollision() const { return _isCheckCollision; }
    void SetIsCheckCollision(bool on) { _isCheckCollision = on; }
    bool IsDealed() const { return _isDealed; }
    engine::Event<> DamageDealed;

    void ContactBegins(const engine::Collision& collision) override;
    void OverlapBegins(engine::Collider* other) override;

  private:
    void Touch(engine::SceneObject* other);

    int _damageValue = 1;
    bool _isDealed = false;
    bool _isCheckCollision = false;
};

class DestroyerZone : public engine::Behaviour {
  public:
    SS_CLASS(DestroyerZone, engine::Behaviour)
    SS_FIELDS(_mask)

    void OverlapEnds(engine::Collider* other) override;

  private:
    int _mask = 0;
};

class DestroyTrigger : public engine::Behaviour {
  public:
    SS_CLASS(DestroyTrigger, engine::Behaviour)
    SS_FIELDS(_triggerTeam)

    void OverlapBegins(engine::Collider* other) override;

  private:
    Damageable::Team _triggerTeam = Damageable::Team::Player;
};

template <class T>
class IEntityHandler {
  public:
    virtual ~IEntityHandler() = default;
    virtual void RemoveFromList(T* entity) = 0;
};

}  // namespace game
