// AIConfig: values shared by every enemy: the spell ranged enemies carry, how long a corpse
// lies, how it sinks, and when a ragdoll counts as at rest. Walking and striking values sit on
// each enemy's own components.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "game/combat/NonNegative.h"
#include "game/combat/SpellData.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

class AIConfig : public ObjectConfig<AIConfig> {
  public:
    SS_CLASS(AIConfig, ObjectConfig<AIConfig>)
    SS_FIELDS(_enemyPrefab, updatePathTime, _nextPathToleraste, _bloodPrefab, _distanceToAttack,
              _delayBetweenAttacksImMiliceconds, _rangeEnemySpell, _deathMaterial, _corpseTime,
              _disposeYPoint, _minVelocity, _disposeTimeInMilisecond, _startSkillVFXDelayInMilisecond)

    engine::SceneObject* EnemyPrefab() const { return _enemyPrefab.Get(); }
    float UpdatePathTime() const { return updatePathTime; }
    float NextPathToleraste() const { return _nextPathToleraste; }
    engine::SceneObject* BloodPrefab() const { return _bloodPrefab.Get(); }
    float DistanceToAttack() const { return _distanceToAttack; }
    float DelayBetweenAttacks() const {
        return static_cast<float>(_delayBetweenAttacksImMiliceconds) / 1000.0f;
    }
    // The spell that ranged enemies carry (their RangeAttackEnemy creates its weapon).
    const SpellData& RangeEnemySpell() const { return _rangeEnemySpell; }
    SpellData& MutableRangeEnemySpell() { return _rangeEnemySpell; }
    engine::Material* DeathMaterial() const { return _deathMaterial.Get(); }
    float CorpseTime() const { return _corpseTime; }
    float DisposeYPoint() const { return _disposeYPoint; }
    float MINVelocity() const { return _minVelocity; }
    float DisposeTime() const { return static_cast<float>(_disposeTimeInMilisecond) / 1000.0f; }
    float StartSkillVFXDelay() const { return static_cast<float>(_startSkillVFXDelayInMilisecond) / 1000.0f; }

    // Tests and tools.
    void SetCorpseTime(float s) { _corpseTime = s; }
    void SetDisposeYPoint(float y) { _disposeYPoint = y; }
    void SetDisposeTime(float s) { _disposeTimeInMilisecond = static_cast<int>(s * 1000.0f); }
    void SetMINVelocity(float v) { _minVelocity = v; }
    void SetDeathMaterial(engine::Material* m) { _deathMaterial = m; }

    // Refuses a ranged enemies' spell whose numbers cannot work (AssetError naming the field).
    void OnLoaded() override;

  private:
    engine::Ref<engine::SceneObject> _enemyPrefab;
    NonNegative<float> updatePathTime{0};
    NonNegative<float> _nextPathToleraste{0.1f};
    engine::Ref<engine::SceneObject> _bloodPrefab;
    NonNegative<float> _distanceToAttack{2};
    NonNegative<int> _delayBetweenAttacksImMiliceconds{0};
    SpellData _rangeEnemySpell;
    engine::Ref<engine::Material> _deathMaterial;
    NonNegative<float> _corpseTime{0};
    float _disposeYPoint = 0;
    NonNegative<float> _minVelocity{0.1f};
    NonNegative<int> _disposeTimeInMilisecond{0};
    NonNegative<int> _startSkillVFXDelayInMilisecond{0};
};

}  // namespace game
