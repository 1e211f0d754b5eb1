/*
 * Adds ranged casting, aiming, health bars and death effects to enemies. The caster creates its
 * weapon from the config's spell, waits until the enemy is alive and in attack mode, then on
 * physics steps stops near its opponent, turns to it and alternates wind-up and shot. Its stop is
 * final, whether it comes from the enemy's death or the end of the game. The health bar listens to
 * a damageable and passes the points to a Progressbar, which scales its bar from a width recorded
 * once.
 */
#include "game/combat/EnemyAddons.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/audio/SoundPlayer.h"
#include "game/combat/CombatTargets.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"

namespace game {

using engine::Vector3;

namespace {
// Horizontal distance, ignoring height: (0, 5, 0) and (3, 0, 4) are 5 apart.
float Flat(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
}  // namespace

// --- RangeAttackEnemy ----------------------------------------------------------------------------
void RangeAttackEnemy::WhenCreated() {
    _damagable = GetComponent<Damageable>();
    _enemy = GetComponent<Enemy>();
    ShowWindUp(false);
}

void RangeAttackEnemy::AtFirstFrame() {
    _aiConfig = AIConfig::Instance();
    CreateWeapon();
}

void RangeAttackEnemy::WhenEnabled() {
    if (Enemy* e = _enemy.Get()) e->Dead.Add(this, &RangeAttackEnemy::OnDead);
    _disposal.Add(EventManager::Add(GameStatesEM::EndGame, this, &RangeAttackEnemy::OnEndGame));
}

void RangeAttackEnemy::WhenDisabled() {
    if (Enemy* e = _enemy.Get()) e->Dead.Remove(this, &RangeAttackEnemy::OnDead);
    _disposal.Dispose();
}

void RangeAttackEnemy::WhenDestroyed() {
    _disposal.Dispose();
}

void RangeAttackEnemy::CreateWeapon() {
    // Called at the first frame and again from StartWeapon. A failed attempt leaves _weapon empty,
    // so the next call tries again.
    if (_weapon) return;
    const AIConfig* config = _aiConfig.Get();
    const SpellData* spell = config ? &config->RangeEnemySpell() : nullptr;
    const SpellDataBase* data = spell ? spell->Data() : nullptr;
    const engine::SceneObject* prefab = data ? data->WeaponBasePrefab() : nullptr;
    if (!prefab) {
        SS_LOG_ERROR("'{}': the ranged enemies' spell (AIConfig _rangeEnemySpell) has no weapon template",
                     GetSceneObject()->Name());
        return;
    }
    engine::SceneObject* go = engine::Instantiate(prefab, GetTransform());
    WeaponBase* weapon = go ? go->GetComponent<WeaponBase>() : nullptr;
    if (!weapon) {
        SS_LOG_ERROR("'{}': the ranged enemies' weapon template '{}' has no weapon", GetSceneObject()->Name(),
                     prefab->Name());
        // An instance without a weapon would otherwise stay behind as a useless child of the
        // enemy.
        if (go) engine::Object::Destroy(go);
        return;
    }
    weapon->Init(_damagable.Get(), *spell);
    // With timed shots the moment of firing is decided by the wind-up in EachPhysicsStep, through
    // FireTimedShot.
    if (weapon->SupportsTimedShots()) weapon->SetTimedShots(true);
    _weapon = weapon;
}

void RangeAttackEnemy::StartWeapon() {
    // _firing is set only once a weapon has really started, so the caller can test it to learn
    // whether this worked.
    if (_firing || _stopped) return;
    CreateWeapon();
    WeaponBase* w = _weapon.Get();
    if (!w) return;
    w->OnStartUse();
    w->StartShot();
    _firing = true;
}

void RangeAttackEnemy::StopWeapon() {
    if (_stopped) return;
    // Nothing sets this back to false. A wind-up in progress is dropped below, so its shot is not
    // fired.
    _stopped = true;
    _windUpEndsAt = -1;
    ShowWindUp(false);
    // The weapon is closed in the reverse order of StartWeapon, and only if it was started.
    if (WeaponBase* w = _weapon.Get(); w && _firing) {
        w->EndShot();
        w->OnEndUse();
    }
    _firing = false;
}

void RangeAttackEnemy::OnDead(Enemy* enemy) {
    (void)enemy;
    StopWeapon();
}

void RangeAttackEnemy::ShowWindUp(bool on) {
    if (engine::SceneObject* v = _windUpVisual.Get()) v->SetActive(on);
}

void RangeAttackEnemy::KeepAway(Vector3 opponent) {
    Enemy* e = _enemy.Get();
    AIFollowPlayer* walker = e ? e->Walker() : nullptr;
    // Leaving early when the walker is already off also keeps the Idle below from cutting into the
    // wind-up's attack animation.
    if (!walker || !walker->Enabled()) return;
    // The limit itself counts as near enough: with the default 12 the enemy stops at 12 but walks
    // on at 12.1. Nothing in this class switches the walker on again, so an opponent who retreats
    // is not followed.
    if (Flat(GetTransform()->Position(), opponent) > _keepDistance) return;
    walker->SetEnabled(false);
    if (BodyAnimationControl* anim = e->AnimationControl())
        anim->Play(BodyAnimationControl::BodyAnimType::Idle);
}

void RangeAttackEnemy::Face(Vector3 opponent) {
    Vector3 to = opponent - GetTransform()->Position();
    // Dropping the height keeps the body upright, turning only about the vertical axis.
    to.y = 0;
    // An opponent straight above or below leaves no direction, and normalizing a zero vector would
    // give invalid numbers.
    if (glm::length(to) < 1e-4f) return;
    to = glm::normalize(to);
    // A LookingAt component does the turning itself when there is one; writing the rotation here
    // as well would compete with it.
    if (LookingAt* looker = GetComponent<LookingAt>()) {
        looker->SetTargetDirection(to);
        return;
    }
    const engine::Quaternion want = engine::Quat::LookRotation(to);
    // Turning is limited per step: 240 degrees a second with a step of 0.02 s allows 4.8 degrees.
    const float maxDegrees = _turnSpeed * engine::Time::FixedDeltaTime();
    GetTransform()->SetRotation(engine::Quat::RotateTowards(GetTransform()->Rotation(), want, maxDegrees));
}

void RangeAttackEnemy::EachPhysicsStep() {
    if (_stopped) return;
    Enemy* e = _enemy.Get();
    if (!e || !e->IsAlive()) {
        // Only a started weapon is stopped. Before Init the enemy is not alive yet, and stopping
        // then would set _stopped and keep it from ever casting.
        if (_firing) StopWeapon();
        return;
    }
    if (!_firing) {
        if (!e->InAttackMode()) return;
        StartWeapon();
        if (!_firing) return;
    }
    WeaponBase* w = _weapon.Get();
    if (!w) return;
    const Damageable* own = _damagable.Get();
    const Damageable* opponent =
        own ? CombatTargets::NearestEnemyOf(own->CurrentTeam(), GetTransform()->Position()) : nullptr;
    if (opponent) KeepAway(opponent->GetTransform()->Position());
    AIFollowPlayer* walker = e->Walker();
    // Read after KeepAway, so an enemy halted in this very step already counts as standing and may
    // turn and wind up.
    const bool standing = !walker || !walker->Enabled();
    if (opponent && standing) Face(opponent->GetTransform()->Position());
    if (!w->SupportsTimedShots()) return;
    const double now = engine::Time::TimeSinceStart();
    BodyAnimationControl* anim = e->AnimationControl();
    // A negative value means no wind-up is running. One begun at 10.0 with the default 0.6 fires
    // on the first step at or after 10.6.
    if (_windUpEndsAt >= 0) {
        if (now < _windUpEndsAt) return;
        _windUpEndsAt = -1;
        ShowWindUp(false);
        w->FireTimedShot();
        if (anim) anim->Play(BodyAnimationControl::BodyAnimType::Idle);
        // The next wind-up can begin on the following step at the earliest.
        return;
    }
    if (!standing || !w->ShotReady()) return;
    _windUpEndsAt = now + _windUpTime;
    ShowWindUp(true);
    if (!_castSound.empty()) SoundPlayer::PlaySoundFx(_castSound);
    if (anim) anim->Play(BodyAnimationControl::BodyAnimType::Attack);
}

// --- LookAtNearestEnemy --------------------------------------------------------------------------
void LookAtNearestEnemy::EachFrame() {
    const Damageable* own = _damagable.Get();
    if (!own) return;
    const std::vector<Damageable*>* all = Damageable::GetAllEnemysOfTeam(own->CurrentTeam());
    if (!all) return;
    const Vector3 me = GetTransform()->Position();
    const Damageable* best = nullptr;
    float bestDistance = 0;
    for (const Damageable* d : *all) {
        if (!d || !d->IsAlive()) continue;
        const Vector3 delta = d->GetTransform()->Position() - me;
        // The squared length orders the candidates just as the distance would, without a square
        // root.
        const float distance = glm::dot(delta, delta);
        if (!best || distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    if (!best) return;
    const Vector3 to = best->GetTransform()->Position() - me;
    // An opponent at exactly this position gives no direction to look along, so the rotation is
    // kept.
    if (glm::dot(to, to) > 0) {
        // Straight up or down the up axis cannot be kept: look with the world's forward as up.
        const Vector3 flat(to.x, 0, to.z);
        const Vector3 up = glm::dot(flat, flat) > 1e-10f ? engine::Vec3::Up : engine::Vec3::Forward;
        GetTransform()->SetRotation(engine::Quat::LookRotation(to, up));
    }
    // This is the full offset, not a unit vector. It keeps its last value while there is no living
    // opponent.
    _dir = to;
}

// --- Progressbar ---------------------------------------------------------------------------------
void Progressbar::RecordScale() {
    // Recorded once only: UpdateProgressbar changes the same scale, so a later reading would take
    // a shortened bar for the full width.
    if (_scaleRecorded) return;
    if (engine::Transform* b = bar.Get()) initBarScale = b->LocalScale();
    _scaleRecorded = true;
}

void Progressbar::AtFirstFrame() {
    RecordScale();
}

void Progressbar::SetupProgressbar(float max, float current) {
    // An unchanged maximum leaves the current points alone, so callers may repeat this before each
    // update.
    if (max == maxPoints) return;
    maxPoints = max;
    curPoints = current == -1 ? max : current;
    UpdateProgressbar(curPoints);
}

void Progressbar::UpdateProgressbar(float points) {
    // A bar set up before its first frame still scales from its template's width.
    RecordScale();
    if (engine::SceneObject* bg = barBg.Get()) bg->SetActive(points > 0);
    // Leaves before the division by a zero maximum; the background has been switched by then.
    if (maxPoints == 0) return;
    curPoints = points;
    engine::Transform* b = bar.Get();
    if (b) b->GetSceneObject()->SetActive(points != 0 && points != -1);
    const float ratio = points * 100.0f / maxPoints / 100.0f;
    // With a recorded width of 2, 30 of 120 points give a ratio of 0.25 and a width of 0.5. Zero
    // points give 0.2 rather than a collapsed scale, though the bar object is hidden then.
    const float x = initBarScale.x * (ratio == 0 ? 0.1f : ratio);
    if (b && x > 0) {
        const Vector3 s = b->LocalScale();
        b->SetLocalScale(Vector3(x, s.y, s.z));
    }
}

// --- DamagableProgressBar ------------------------------------------------------------------------
void DamagableProgressBar::WhenCreated() {
    _progressbar = GetComponent<Progressbar>();
}

void DamagableProgressBar::ShowBar(bool on) {
    Progressbar* p = _progressbar.Get();
    if (!p) return;
    if (engine::Transform* b = p->bar.Get()) b->GetSceneObject()->SetActive(on);
    if (engine::SceneObject* bg = p->barBg.Get()) bg->SetActive(on);
}

void DamagableProgressBar::AtFirstFrame() {
    UpdateProgressBar();
    const Damageable* d = _damagable.Get();
    // Has to follow the update, which switches the bar on. The first change that leaves points
    // above zero shows it again.
    if (_showAfterFirstHit && d && d->HP() >= d->MAXHp()) ShowBar(false);
}

void DamagableProgressBar::WhenEnabled() {
    if (Damageable* d = _damagable.Get(); d && !_subscribed) {
        d->OnHPChange.Add(this, &DamagableProgressBar::OnHPChange);
        _subscribed = true;
    }
}

void DamagableProgressBar::WhenDisabled() {
    if (Damageable* d = _damagable.Get(); d && _subscribed)
        d->OnHPChange.Remove(this, &DamagableProgressBar::OnHPChange);
    _subscribed = false;
}

void DamagableProgressBar::UpdateProgressBar() {
    if (const Damageable* d = _damagable.Get()) UpdateProgressBar(d->HP());
}

void DamagableProgressBar::UpdateProgressBar(int value) {
    const Damageable* d = _damagable.Get();
    Progressbar* p = _progressbar.Get();
    if (!d || !p) return;
    // Takes effect only when the maximum has changed; the next call then applies the reported
    // value.
    p->SetupProgressbar(static_cast<float>(d->MAXHp()), static_cast<float>(d->HP()));
    p->UpdateProgressbar(static_cast<float>(value));
    // Comes after the update because that switches the bar object on for a value such as -5.
    if (_hideOnDeath && value <= 0) ShowBar(false);
}

// --- SkillVFX, EnemyTowerAnimator ----------------------------------------------------------------
void SkillVFX::WhenCreated() {
    if (engine::SceneObject* v = _vfx.Get()) v->SetActive(false);
}

void SkillVFX::EnemyOnDead(Enemy::DeathState state) {
    if (state != Enemy::DeathState::Die) return;
    const AIConfig* config = AIConfig::Instance();
    StartRoutine(ShowLater(config ? config->StartSkillVFXDelay() : 0.0f));
}

engine::Routine SkillVFX::ShowLater(float seconds) {
    co_await engine::WaitSeconds(seconds);
    if (engine::SceneObject* v = _vfx.Get()) v->SetActive(true);
}

void EnemyTowerAnimator::AtFirstFrame() {
    // The animator stays off until OnDead enables it, which must happen before Play.
    if (engine::Animator* a = _animator.Get()) a->SetEnabled(false);
}

void EnemyTowerAnimator::OnDead() {
    engine::Animator* a = _animator.Get();
    if (!a) return;
    a->SetEnabled(true);
    a->Play("Lose");
}

}  // namespace game
