/*
 * Maps the four body states to hashed animator state names and remembers the last one requested,
 * so callers may ask for the same state repeatedly without restarting its animation.
 */
#include "game/combat/BodyAnimationControl.h"

namespace game {

void BodyAnimationControl::Play(BodyAnimType animType) {
    if (animType == _currentAnim) return;
    int hash = _idleAnimHash;
    switch (animType) {
        case BodyAnimType::Idle:
            hash = _idleAnimHash;
            break;
        case BodyAnimType::Death:
            hash = _deathAnimHash;
            break;
        case BodyAnimType::Walk:
            hash = _walkAnimHash;
            break;
        case BodyAnimType::Attack:
            hash = _attackAnimHash;
            break;
    }
    if (engine::Animator* a = _animator.Get()) a->Play(hash, 0, 0.0f);
    // Recorded even when there is no animator, so the same request made again is ignored until
    // another state is played.
    _currentAnim = animType;
}

bool BodyAnimationControl::IsActive() const {
    engine::Animator* a = _animator.Get();
    return a && a->Enabled();
}

void BodyAnimationControl::SetIsActive(bool active) {
    if (engine::Animator* a = _animator.Get()) a->SetEnabled(active);
}

}  // namespace game
