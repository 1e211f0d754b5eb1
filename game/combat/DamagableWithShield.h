// DamagableWithShield: a Damageable that loses exactly one hit point per landed hit and then
// shields itself for a while, ignoring every hit until the shield drops.
#pragma once

#include "engine/core/SceneObject.h"
#include "game/combat/Damageable.h"
#include "game/combat/NonNegative.h"

namespace game {

class DamagableWithShield : public Damageable {
  public:
    SS_CLASS(DamagableWithShield, Damageable)
    SS_FIELDS(_shieldVisual, _duration)

    void DealDamage(int value, Team team, DamageParameters damageParameters = {}) override;
    // Hides the shield and stops a running shield (each newly loaded level does this).
    void ResetData();
    bool IsShielded() const { return _shieldTimer.IsRunning(); }
    float Duration() const { return _duration; }

    void WhenEnabled() override;
    void WhenDisabled() override;

  protected:
    void OnAwake() override;

  private:
    engine::Routine ShieldRoutine();
    void ShowShield(bool on);

    engine::Ref<engine::SceneObject> _shieldVisual;
    NonNegative<float> _duration{1.0f};
    engine::RoutineHandle _shieldTimer;
};

}  // namespace game
