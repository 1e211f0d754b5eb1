// Add-ons a level designer puts on an enemy beside its walker and melee behaviour: the ranged
// attack that carries the ranged enemies' spell weapon, a turret aim, a health bar following a
// damageable, and two reactions to an enemy's death.
//
// Index
//   RangeAttackEnemy       the caster's attack: keeps its distance, winds up visibly, casts
//   LookAtNearestEnemy     keeps its object turned to the nearest living opponent
//   Progressbar            a bar scaled along x, with a background; -1 points means full
//   DamagableProgressBar   a Progressbar following a damageable's hit points
//   SkillVFX, EnemyTowerAnimator   death reactions for editor bindings
//
// The ranged attack's weapon starts when the enemy's segment begins its fight (the enemy enters
// its attack mode) and stops for good when the enemy dies or is sucked in, or the level ends.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Listed.h"
#include "engine/core/SceneObject.h"
#include "game/combat/AIConfig.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"
#include "game/combat/NonNegative.h"
#include "game/combat/SpellWeapon.h"
#include "game/core/events/EventDisposal.h"

namespace game {

class RangeAttackEnemy : public engine::Behaviour {
  public:
    SS_CLASS(RangeAttackEnemy, engine::Behaviour)
    SS_FIELDS(_team, _keepDistance, _windUpTime, _turnSpeed, _castSound, _windUpVisual)

    WeaponBase* Weapon() const { return _weapon.Get(); }
    // The weapon has been started and not stopped since.
    bool IsFiring() const { return _firing; }
    bool IsWindingUp() const { return _windUpEndsAt >= 0; }
    float KeepDistance() const { return _keepDistance; }

    // Editor wiring for code-built casters and tests.
    void SetKeepDistance(float m) { _keepDistance = m; }
    void SetWindUpTime(float s) { _windUpTime = s; }
    void SetWindUpVisual(engine::SceneObject* o) { _windUpVisual.Reset(o); }

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void EachPhysicsStep() override;
    void WhenDestroyed() override;

  private:
    void CreateWeapon();
    void StartWeapon();
    void StopWeapon();
    void OnDead(Enemy* enemy);
    void OnEndGame() { StopWeapon(); }
    void KeepAway(engine::Vector3 opponent);
    void Face(engine::Vector3 opponent);
    void ShowWindUp(bool on);

    Damageable::Team _team = Damageable::Team::Enemy;  // not read: the damageable's team counts
    NonNegative<float> _keepDistance{12};
    NonNegative<float> _windUpTime{0.6f};
    NonNegative<float> _turnSpeed{240};
    std::string _castSound = "Cast";
    engine::Ref<engine::SceneObject> _windUpVisual;

    engine::Ref<WeaponBase> _weapon;
    engine::Ref<Damageable> _damagable;
    engine::Ref<Enemy> _enemy;
    engine::Ref<AIConfig> _aiConfig;
    EventDisposal _disposal;
    bool _firing = false;
    bool _stopped = false;  // dead, sucked in or the level over: never again
    double _windUpEndsAt = -1;
    engine::Listed<RangeAttackEnemy> _listed{this};  // found without walking the scene
};

class LookAtNearestEnemy : public engine::Behaviour {
  public:
    SS_CLASS(LookAtNearestEnemy, engine::Behaviour)
    SS_FIELDS(_damagable)
    engine::Vector3 Direction() const { return _dir; }
    void SetDamagable(Damageable* d) { _damagable.Reset(d); }

  protected:
    void EachFrame() override;

  private:
    engine::Ref<Damageable> _damagable;
    engine::Vector3 _dir{0};
};

class Progressbar : public engine::Behaviour {
  public:
    SS_CLASS(Progressbar, engine::Behaviour)
    SS_FIELDS(bar, barBg, maxPoints, curPoints)

    void SetupProgressbar(float max, float current);
    void UpdateProgressbar(float points);

    engine::Ref<engine::Transform> bar;
    engine::Ref<engine::SceneObject> barBg;
    engine::Vector3 initBarScale{1};
    float maxPoints = -1;
    float curPoints = -1;

  protected:
    void AtFirstFrame() override;

  private:
    bool _scaleRecorded = false;
    void RecordScale();
};

class DamagableProgressBar : public engine::Behaviour {
  public:
    SS_CLASS(DamagableProgressBar, engine::Behaviour)
    SS_FIELDS(_damagable, _showAfterFirstHit, _hideOnDeath)

    void UpdateProgressBar();
    void UpdateProgressBar(int value);
    void SetDamagable(Damageable* d) { _damagable.Reset(d); }

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    void OnHPChange(int value) { UpdateProgressBar(value); }
    void ShowBar(bool on);

    engine::Ref<Damageable> _damagable;
    // A full bar says nothing: it shows from the first lost hit point on.
    bool _showAfterFirstHit = false;
    bool _hideOnDeath = false;
    engine::Ref<Progressbar> _progressbar;
    bool _subscribed = false;
};

class SkillVFX : public engine::Behaviour {
  public:
    SS_CLASS(SkillVFX, engine::Behaviour)
    SS_FIELDS(_enemy, _vfx)
    SS_METHODS(EnemyOnDeadDie)

    void EnemyOnDead(Enemy::DeathState state);
    void EnemyOnDeadDie() { EnemyOnDead(Enemy::DeathState::Die); }

  protected:
    void WhenCreated() override;

  private:
    engine::Routine ShowLater(float seconds);
    engine::Ref<Enemy> _enemy;
    engine::Ref<engine::SceneObject> _vfx;
};

class EnemyTowerAnimator : public engine::Behaviour {
  public:
    SS_CLASS(EnemyTowerAnimator, engine::Behaviour)
    SS_FIELDS(_enemy, _animator)
    SS_METHODS(OnDead)

    void OnDead();

  protected:
    void AtFirstFrame() override;

  private:
    engine::Ref<Enemy> _enemy;
    engine::Ref<engine::Animator> _animator;
};

}  // namespace game
