// Damage effects that react to a spell's repulsion: a decaying horizontal punch on the body, and
// the remembered ragdoll push of the last repulsion.
#pragma once

#include "engine/physics/Rigidbody.h"
#include "game/combat/Damageable.h"

namespace game {

class RepulsionDamagableEffect : public DamagablesEffect {
  public:
    SS_CLASS(RepulsionDamagableEffect, DamagablesEffect)
    SS_FIELDS()

    void TakeDamage(int count, Damageable::Team team, DamageParameters damageParameters) override;
    // Adds the horizontal part of `power` to the punch; the vertical part is dropped.
    virtual void AddPunchForce(engine::Vector3 power);
    engine::Vector3 CurrentPunchForce() const { return _currentPunchForce; }

    void WhenCreated() override;
    void EachPhysicsStep() override;

  private:
    engine::Vector3 _currentPunchForce{0};
    engine::Ref<engine::Rigidbody> _rb;
};

class RagdollDirectionDamagableEffect : public DamagablesEffect {
  public:
    SS_CLASS(RagdollDirectionDamagableEffect, DamagablesEffect)
    SS_FIELDS()

    void TakeDamage(int count, Damageable::Team team, DamageParameters damageParameters) override;
    engine::Vector3 RagdollPower() const { return _ragdollPower; }
    void SetRagdollPower(engine::Vector3 p) { _ragdollPower = p; }

  private:
    engine::Vector3 _ragdollPower{0};
};

}  // namespace game
