/*
 * Keeps hit points, runs the damage sequence and lists components by team for target searches. A
 * hit passes the team rule in TryDealDamage, then DealDamage stores the hit data, runs the
 * effects, changes the hit points through SetHP and raises the death events. The team lists hold
 * raw pointers, so enabling adds an entry, disabling and destruction remove it, and a team change
 * moves it.
 */
#include "game/combat/Damageable.h"

#include <array>
#include <memory>
#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "game/audio/SoundPlayer.h"
#include "game/persistence/VariableTracker.h"

namespace game {

namespace {
using Team = Damageable::Team;
// Must match the number of Team values, which index the lists directly.
constexpr size_t kTeamCount = 3;

// Team registry: a list per team, made when its first member registers.
struct Registry {
    // A list is never replaced or freed once made, so a pointer to it stays valid while its
    // contents change.
    std::array<std::unique_ptr<std::vector<Damageable*>>, kTeamCount> lists;
    std::vector<Damageable*> neitralScratch;  // the combined list handed out for Neitral
};
Registry*& RegistryPtr() {
    static Registry* r = nullptr;
    return r;
}
Registry& EnsureRegistry() {
    Registry*& r = RegistryPtr();
    if (!r) r = new Registry();  // process-wide, like the static events
    return *r;
}
size_t Index(Team t) {
    return static_cast<size_t>(t);
}
// Looks up without creating anything, so removing from a team that has no list is harmless.
std::vector<Damageable*>* ListOf(Team t) {
    Registry* r = RegistryPtr();
    if (!r || Index(t) >= kTeamCount) return nullptr;
    return r->lists[Index(t)].get();
}
std::vector<Damageable*>& EnsureList(Team t) {
    auto& slot = EnsureRegistry().lists[Index(t)];
    if (!slot) slot = std::make_unique<std::vector<Damageable*>>();
    return *slot;
}
void RemoveFrom(std::vector<Damageable*>* list, Damageable* d) {
    if (!list) return;
    for (auto it = list->begin(); it != list->end(); ++it)
        if (*it == d) {
            list->erase(it);
            return;
        }
}
}  // namespace

void Damageable::WhenCreated() {
    // Collected once at creation; effects added to the object later are not called.
    std::vector<DamagablesEffect*> effects;
    GetComponents(effects);
    _damagablesEffects.assign(effects.begin(), effects.end());
    ResetHP();
    OnAwake();
}

void Damageable::WhenEnabled() {
    Register();
    OnCreate.Invoke(this);
    VariableTracker::BindKey(EnemyKillsAnalyticsKey);
}

void Damageable::WhenDisabled() {
    Unregister(_team);
    OnDestroy.Invoke(this);
}

void Damageable::WhenDestroyed() {
    // A team change while disabled lists the component too; never leave a dangling entry.
    Unregister(_team);
}

void Damageable::Register() {
    std::vector<Damageable*>& list = EnsureList(_team);
    // A team change while disabled may already have listed this component. Entries must stay
    // unique because RemoveFrom takes out only one.
    for (Damageable* d : list)
        if (d == this) return;
    list.push_back(this);
}

void Damageable::Unregister(Team team) {
    RemoveFrom(ListOf(team), this);
}

// Only the maximum changes; current hit points are neither refilled nor trimmed. Going from 3 to 5
// reports 2.
void Damageable::SetMAXHp(int value) {
    const int old = _maxHp;
    _maxHp = value;
    MaxHPChanged.Invoke(value - old);
}

void Damageable::SetCurrentTeam(Team team) {
    if (team == _team) return;
    EnsureRegistry();
    Unregister(_team);
    EnsureList(team).push_back(this);
    // Assigned last because Unregister above needs the old team.
    _team = team;
}

void Damageable::SetHP(int value) {
    if (value == _hp) return;
    // With a maximum of 10, a request for 12 gives 10 and -3 gives 0. An immortal one at 10 hit
    // for 3 asks for 7 and gets 10, so no loss is raised, yet OnHPChange still is.
    int n = value > _maxHp ? static_cast<int>(_maxHp) : (IsImmortal() ? static_cast<int>(_maxHp) : value);
    if (n < 0) n = 0;
    // Loss events run before _hp is written, so their handlers still read the old hit points;
    // OnHPChange comes after the write.
    if (n < _hp) {
        TakeDamage.Invoke(_hp - n);
        OnTakeDamageGlobal.Invoke(this);
        _events.OnTakeDamage.Invoke();
    }
    _hp = n;
    OnHPChange.Invoke(n);
    OnTakeDamageGlobal.Invoke(this);
}

bool Damageable::CanDealDamage(Team team) const {
    return !IsImmortal() && CurrentTeam() != Team::Neitral && team != CurrentTeam() && team != Team::Neitral;
}

bool Damageable::TryDealDamage(int value, Team team, DamageParameters damageParameters) {
    if (!CanDealDamage(team)) return false;
    DealDamage(value, team, damageParameters);
    return true;
}

void Damageable::DealDamage(int value, Team team, DamageParameters damageParameters) {
    if (CurrentTeam() == Team::Enemy) SoundPlayer::PlaySoundFx("EnemyHit");
    // Stored before the effects and death events run, so they can read the push and point of this
    // hit.
    if (const HitParameter* hit = FirstParameter<HitParameter>(damageParameters)) {
        SetRagdollDir(hit->Direction());
        _damagePoint = hit->Position();
    }
    // Effects receive the requested damage, even when SetHP then refuses the loss because the
    // target is immortal.
    for (size_t i = 0; i < _damagablesEffects.size(); ++i)
        if (DamagablesEffect* e = _damagablesEffects[i].Get()) e->TakeDamage(value, team, damageParameters);
    SetHP(HP() - value);
    // The alive check keeps a later hit on a body already at 0 from counting another kill.
    if (HP() == 0 && IsAlive()) {
        if (CurrentTeam() == Team::Enemy) {
            SoundPlayer::PlaySoundFx("EnemyDie");
            VariableTracker::AddValue(EnemyKillsAnalyticsKey, 1);
        }
        OnDeath.Invoke();
        _events.OnDead.Invoke();
        OnDeathDamagable.Invoke(this);
        // Cleared after the events, so death handlers still see IsAlive() as true.
        _isAlive = false;
    }
}

void Damageable::Heal(int value, Team team) {
    if (team != CurrentTeam()) return;
    OnHeal.Invoke(value);
    // Healing from 0 raises the hit points but does not revive; ResetHP is what sets the alive
    // flag.
    SetHP(HP() + value);
}

void Damageable::ResetHP() {
    _isAlive = true;
    // Written directly rather than through SetHP, so a refill raises no events.
    _hp = _maxHp;
}

bool Damageable::TryKill() {
    DealDamage(HP(), Team::Neitral, {});
    return !IsImmortal();
}

void Damageable::ForceKill() {
    const bool wasImmortal = IsImmortal();
    // Without this, SetHP would turn the loss into a refill to the maximum.
    SetIsImmortal(false);
    TryKill();
    SetIsImmortal(wasImmortal);
}

const std::vector<Damageable*>* Damageable::GetAllEnemysOfTeam(Team team) {
    return GetAllEnemysOfTeamMutable(team);
}

// Player and Enemy get the live list itself, so enabling, disabling or changing teams during a
// loop alters it under the caller; the Neitral list is a copy.
std::vector<Damageable*>* Damageable::GetAllEnemysOfTeamMutable(Team team) {
    switch (team) {
        case Team::Player:
            return ListOf(Team::Enemy);
        case Team::Enemy:
            return ListOf(Team::Player);
        case Team::Neitral: {
            Registry& r = EnsureRegistry();
            r.neitralScratch.clear();
            if (auto* p = ListOf(Team::Player))
                r.neitralScratch.insert(r.neitralScratch.end(), p->begin(), p->end());
            if (auto* e = ListOf(Team::Enemy))
                r.neitralScratch.insert(r.neitralScratch.end(), e->begin(), e->end());
            return &r.neitralScratch;
        }
    }
    throw std::out_of_range("team");
}

const std::vector<Damageable*>& Damageable::GetAll(Team team) {
    // Static, so the returned reference outlives the call.
    static const std::vector<Damageable*> empty;
    if (Index(team) >= kTeamCount) throw std::out_of_range("team");
    auto* list = ListOf(team);
    return list ? *list : empty;
}

}  // namespace game
