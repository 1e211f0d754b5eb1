// Enemy: owns an enemy's life. It wires its damageable, walker, striking collider, animation and
// ragdoll together, and tells the level segment when it dies (Dead, once) and when its corpse is
// gone (DestroyEnemy, after the death effect).
//
// Life: placed (animation only) -> Init: waiting (alive) -> TurnOnLogic: walking -> a landed strike
// or the save zone: striking -> death by damage: corpse (ragdoll, pushed; corpse timer) -> sinking
// (death material, ragdoll death effect) -> DestroyEnemy. The suction gun takes a living enemy
// with Kill(false) (held: Dead raised, no corpse timer) and later starts WaitForDestroy itself.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Listed.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/combat/AIConfig.h"
#include "game/combat/AIFollowPlayer.h"
#include "game/combat/BodyAnimationControl.h"
#include "game/combat/DamageCollider.h"
#include "game/combat/Damageable.h"
#include "game/combat/NonNegative.h"
#include "game/combat/Ragdoll.h"
#include "game/combat/RagdollDeathEffect.h"

namespace game {

class Enemy : public engine::Behaviour {
  public:
    enum class DeathState { Die = 0, Destroy = 1 };
    struct SavedTransform {
        engine::Vector3 localPos{0};
        engine::Quaternion localRotation{1, 0, 0, 0};
    };

    SS_CLASS(Enemy, engine::Behaviour)
    SS_FIELDS(_bodyAnimationControl, _ragdoll, _moveThreshold, _fakeShadow, _aiFollowPlayer, _onAI,
              _damageable, _damageableCollider, _rigidbody, _deathEffect, _meshRenderer, _bodyCollider)
    SS_METHODS(Attack, TurnOnLogic)

    // Called by the level segment when it initialises, before it subscribes to Dead/DestroyEnemy.
    // Wakes an enemy put to sleep.
    void Init();
    // An enemy of a segment that has not started yet: no team (nothing harms it) and the gun
    // cannot take it, until Init wakes it.
    void Sleep();
    // Called by the level segment when the game starts: walks if the enemy walks at all.
    void TurnOnLogic();
    // The death: destroy = true for a death by damage, false when the suction gun takes it.
    void Kill(bool destroy);
    // Stops walking and plays the strike (also called by the player's save zone).
    void Attack();
    void SetTeam(Damageable::Team team);
    // Zeroes the velocities of every ragdoll part.
    void ResetBody();
    // Restores every saved part's local pose, then zeroes the velocities.
    void ResetBodyTransform();
    // The corpse routine: corpse time, death material, ragdoll death effect, DoDestroy.
    engine::Routine WaitForDestroy();
    // Starts WaitForDestroy on this enemy and keeps its handle (a fired sucked enemy uses it).
    void StartDestroyRoutine();
    // Raises DestroyEnemy.
    void DoDestroy();

    engine::Event<Enemy*> Dead;          // once, at the first death
    engine::Event<Enemy*> DestroyEnemy;  // when the corpse is gone

    bool IsAlive() const { return _isAlive; }
    bool IsAsleep() const { return _asleep; }
    bool InAttackMode() const { return _inAttackMode; }
    bool InDestroyAnimation() const { return _inDestroyAnimation; }
    bool OnAI() const { return _onAI; }
    game::Ragdoll* Ragdoll() const { return _ragdoll.Get(); }
    Damageable* Damagable() const { return _damageable.Get(); }
    engine::Collider* BodyCollider() const { return _bodyCollider.Get(); }
    engine::Rigidbody* MainBody() const { return _rigidbody.Get(); }
    AIFollowPlayer* Walker() const { return _aiFollowPlayer.Get(); }
    DamageCollider* StrikeCollider() const { return _damageableCollider.Get(); }
    BodyAnimationControl* AnimationControl() const { return _bodyAnimationControl.Get(); }

    // The ranged attack of casters joins here: it subscribes to Dead and reads InAttackMode, as
    // close combat does; nothing in the enemy itself fires spells.

    void WhenDestroyed() override;

  private:
    void OnMoved(float speed);
    void OnDamageableDeath() { Kill(true); }
    void OnStrikeLanded(engine::Vector3 point);
    void Unsubscribe();

    engine::Ref<BodyAnimationControl> _bodyAnimationControl;
    engine::Ref<game::Ragdoll> _ragdoll;
    NonNegative<float> _moveThreshold{0.1f};
    engine::Ref<engine::SceneObject> _fakeShadow;
    engine::Ref<AIFollowPlayer> _aiFollowPlayer;
    bool _onAI = true;
    engine::Ref<Damageable> _damageable;
    engine::Ref<DamageCollider> _damageableCollider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<RagdollDeathEffect> _deathEffect;
    // The body is made of primitives: every renderer of it turns grey, not one skinned mesh.
    std::vector<engine::Ref<engine::Renderer>> _meshRenderer;
    engine::Ref<engine::Collider> _bodyCollider;

    engine::RoutineHandle _corpseRoutine;
    engine::Ref<AIConfig> _aiConfig;
    bool _isAlive = false;
    bool _asleep = false;
    Damageable::Team _awakeTeam = Damageable::Team::Enemy;
    bool _inAttackMode = false;
    bool _inDestroyAnimation = false;
    bool _subscribed = false;
    std::vector<SavedTransform> _saved;
    std::vector<engine::Ref<engine::Transform>> _children;
    engine::Listed<Enemy> _listed{this};  // found without walking the scene
};

}  // namespace game

SS_ENUM_NAMES(game::Enemy::DeathState, Die, Destroy)
