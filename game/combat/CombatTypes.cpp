#include "game/combat/CombatTypes.h"

#include "game/combat/AIConfig.h"
#include "game/combat/AIFollowPlayer.h"
#include "game/combat/BodyAnimationControl.h"
#include "game/combat/CloseCombatEnemy.h"
#include "game/combat/DamageCollider.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"
#include "game/combat/RagdollDeathEffect.h"

namespace game {

void RegisterCombatTypes() {
    engine::RegisterType<Damageable>();
    engine::RegisterType<DamageCollider>();
    engine::RegisterType<AIConfig>();
    engine::RegisterType<AIFollowPlayer>();
    engine::RegisterType<CloseCombatEnemy>();
    engine::RegisterType<BodyAnimationControl>();
    engine::RegisterType<RagdollDeathEffect>();
    engine::RegisterType<DeathEffect>();
    engine::RegisterType<Enemy>();
}

}  // namespace game
