// Damageable: hit points and a team for everything that can be hurt (the player, enemies, limbs).
//
// Index
//   Damageable::Team        Player, Enemy, Neitral (the dead and harmless sources)
//   CanDealDamage / TryDealDamage   the team rule: a hit lands only across living teams
//   DealDamage              a hit without the team rule: sound, effects, hit points, death once
//   SetHP                   the hit-point setter and its events (immortal ones snap back to full)
//   GetAllEnemysOfTeam      live registry of enabled members by team, for target searches
//   DamagablesEffect        reactions on the same object, run before the hit points change
#pragma once

#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/combat/DamageParameters.h"
#include "game/combat/NonNegative.h"

namespace game {

class DamagablesEffect;

class Damageable : public engine::Behaviour {
  public:
    enum class Team { Player = 0, Enemy = 1, Neitral = 2 };

    // Editor-bound reactions.
    struct Events : public engine::Reflectable {
        SS_CLASS(Events, engine::Reflectable)
        SS_FIELDS(OnDead, OnTakeDamage, OnHeal)
        engine::CallbackList<> OnDead;        // on death
        engine::CallbackList<> OnTakeDamage;  // when hit points go down
        engine::CallbackList<> OnHeal;        // nothing raises it
    };

    SS_CLASS(Damageable, engine::Behaviour)
    SS_FIELDS(_team, _isImmortal, _maxHp, _events)
    SS_METHOD_LIST(b.template Method<&Self::ForceKill>("ForceKill");
                   b.template Method<&Self::SetImmortal>("SetImmortal");)

    static constexpr const char* EnemyKillsAnalyticsKey = "Enemy Kills";

    virtual int MAXHp() const { return _maxHp; }
    virtual void SetMAXHp(int value);
    virtual int HP() const { return _hp; }
    virtual void SetHP(int value);
    virtual engine::Vector3 RagdollDir() const { return _ragdollDir; }
    virtual void SetRagdollDir(engine::Vector3 dir) { _ragdollDir = dir; }
    virtual Team CurrentTeam() const { return _team; }
    virtual void SetCurrentTeam(Team team);
    virtual bool IsImmortal() const { return _isImmortal; }
    virtual void SetIsImmortal(bool value) { _isImmortal = value; }
    virtual bool IsAlive() const { return _isAlive; }
    void SetImmortal(bool value) { SetIsImmortal(value); }

    engine::Vector3 DamagePoint() const { return _damagePoint; }
    void SetDamagePoint(engine::Vector3 p) { _damagePoint = p; }

    // Not immortal, own team not Neitral, `team` neither the own team nor Neitral.
    bool CanDealDamage(Team team) const;
    bool TryDealDamage(int value, Team team, DamageParameters damageParameters = {});
    virtual void DealDamage(int value, Team team, DamageParameters damageParameters = {});
    virtual void Heal(int value, Team team);
    virtual void ResetHP();
    // Damage of the whole hit points from Neitral; returns !IsImmortal().
    bool TryKill();
    // Kills even an immortal one (developer console) and leaves its immortality as it was.
    void ForceKill();

    // The members `team` may attack: the live Enemy list for Player, the live Player list for
    // Enemy (null while that team never had a member); for Neitral the Player members followed by
    // the Enemy members in a list the caller may change (reused by the next Neitral call).
    // Throws std::out_of_range("team") for any other value.
    static const std::vector<Damageable*>* GetAllEnemysOfTeam(Team team);
    static std::vector<Damageable*>* GetAllEnemysOfTeamMutable(Team team);
    // The live list of a team (an empty list while it has none).
    static const std::vector<Damageable*>& GetAll(Team team);

    // Static events.
    static inline engine::Event<Damageable*> OnCreate;            // registered on enable
    static inline engine::Event<Damageable*> OnDestroy;           // unregistered on disable
    static inline engine::Event<Damageable*> OnTakeDamageGlobal;  // twice per loss, once per gain

    engine::Event<int> OnHPChange;    // the new hit points
    engine::Event<int> MaxHPChanged;  // new maximum minus old
    engine::Event<int> TakeDamage;    // hit points lost
    engine::Event<int> OnHeal;        // the amount asked for, before the change
    engine::Event<> OnDeath;
    engine::Event<Damageable*> OnDeathDamagable;  // on death, last

    Events& GetEvents() { return _events; }
    // Editor wiring for code-built objects and tests.
    void SetTeamField(Team team) { _team = team; }

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

  protected:
    // Hook for subclasses, run at the end of creation.
    virtual void OnAwake() {}

  private:
    void Register();
    void Unregister(Team team);

    Team _team = Team::Player;
    bool _isImmortal = false;
    NonNegative<int> _maxHp{1};
    Events _events;
    bool _isAlive = false;
    int _hp = 0;
    std::vector<engine::Ref<DamagablesEffect>> _damagablesEffects;
    engine::Vector3 _ragdollDir{0};
    engine::Vector3 _damagePoint{0};
};

// Base of reactions to damage that sit on the same object as a Damageable.
class DamagablesEffect : public engine::Behaviour {
  public:
    SS_CLASS(DamagablesEffect, engine::Behaviour)
    SS_FIELDS()
    virtual void TakeDamage(int count, Damageable::Team team, DamageParameters damageParameters) = 0;
};

}  // namespace game

SS_ENUM_NAMES(game::Damageable::Team, Player, Enemy, Neitral)
