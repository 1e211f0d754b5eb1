// BodyAnimationControl: plays the four states of an enemy body's animator by hashed name.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

namespace game {

class BodyAnimationControl : public engine::Behaviour {
  public:
    enum class BodyAnimType { Idle = 0, Death = 1, Walk = 2, Attack = 3 };

    SS_CLASS(BodyAnimationControl, engine::Behaviour)
    SS_FIELDS(_animator)

    // Plays the state of `animType` at once unless it is the current one (so a first Idle plays nothing).
    void Play(BodyAnimType animType);
    BodyAnimType CurrentAnim() const { return _currentAnim; }
    bool IsActive() const;
    void SetIsActive(bool active);

    engine::Animator* GetAnimator() const { return _animator.Get(); }
    void SetAnimator(engine::Animator* a) { _animator = a; }

  private:
    engine::Ref<engine::Animator> _animator;
    BodyAnimType _currentAnim = BodyAnimType::Idle;
    int _deathAnimHash = engine::Animator::StringToHash("Death");
    int _idleAnimHash = engine::Animator::StringToHash("Idle");
    int _walkAnimHash = engine::Animator::StringToHash("Walking");
    int _attackAnimHash = engine::Animator::StringToHash("Attack");
};

}  // namespace game

SS_ENUM_NAMES(game::BodyAnimationControl::BodyAnimType, Idle, Death, Walk, Attack)
