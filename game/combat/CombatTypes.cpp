/*
 * Makes the combat, spell and enemy add-on types known to the engine in a single call. Each class
 * is named as a template argument, so its header has to be included above. A new component in this
 * layer needs both its include and its line in the function, while the spell weapon kinds are
 * delegated to a function of their own.
 */
#include "game/combat/CombatTypes.h"

#include "game/combat/AIConfig.h"
#include "game/combat/AIFollowPlayer.h"
#include "game/combat/BloodEmitor.h"
#include "game/combat/Body.h"
#include "game/combat/BodyAnimationControl.h"
#include "game/combat/CloseCombatEnemy.h"
#include "game/combat/DamagableWithShield.h"
#include "game/combat/DamageCollider.h"
#include "game/combat/DamageEffects.h"
#include "game/combat/DamageZones.h"
#include "game/combat/Damageable.h"
#include "game/combat/EffectLifetime.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyAddons.h"
#include "game/combat/Explosion.h"
#include "game/combat/RagdollDeathEffect.h"
#include "game/combat/SpellCollector.h"
#include "game/combat/SpellData.h"
#include "game/combat/SpellWeapon.h"
#include "game/combat/SpellWeaponKinds.h"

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
    engine::RegisterType<DamagableWithShield>();
    engine::RegisterType<RepulsionDamagableEffect>();
    engine::RegisterType<RagdollDirectionDamagableEffect>();
    // This and the next line name two different classes whose spellings differ by one letter: the
    // first reacts to damage, the second spawns templates on demand. Neither line is a duplicate
    // of the other.
    engine::RegisterType<BloadEmitor>();
    engine::RegisterType<BloodEmitor>();
    engine::RegisterType<DamagableKiller>();
    engine::RegisterType<Health>();
    engine::RegisterType<DamageDealer>();
    engine::RegisterType<DestroyerZone>();
    engine::RegisterType<DestroyTrigger>();
    // Body, its limbs and their helpers are separate components that refer to each other through
    // Ref fields, so each is registered by itself.
    engine::RegisterType<Body>();
    engine::RegisterType<Limb>();
    engine::RegisterType<LimbVisual>();
    engine::RegisterType<LimbDummyBehavior>();
    engine::RegisterType<RagdollVisuals>();
    engine::RegisterType<Explosion>();
    engine::RegisterType<EffectLifetime>();
    engine::RegisterType<StateExitRelease>();
    // Spells, spell weapons and the enemy add-ons.
    engine::RegisterType<CraftViaPickup>();
    engine::RegisterType<CraftViaSpell>();
    engine::RegisterType<SpellCraft>();
    engine::RegisterType<StatBase>();
    engine::RegisterType<WaterStat>();
    engine::RegisterType<SteamStat>();
    engine::RegisterType<MeteorStats>();
    engine::RegisterType<LightingStat>();
    // The data types are listed one by one, next to the config and collector that belong to the
    // same spell group.
    engine::RegisterType<SimpleSpellData>();
    engine::RegisterType<WaterData>();
    engine::RegisterType<WaterCascadeData>();
    engine::RegisterType<SteamData>();
    engine::RegisterType<MeteorData>();
    engine::RegisterType<LightingData>();
    engine::RegisterType<LightingAirStrikeData>();
    engine::RegisterType<LaserData>();
    engine::RegisterType<CirculImpulsData>();
    engine::RegisterType<SpellData>();
    engine::RegisterType<SpellsConfig>();
    engine::RegisterType<SpellCollector>();
    engine::RegisterType<SpellObjectPool>();
    engine::RegisterType<SimpleProjectileWeapon>();
    engine::RegisterType<SimpleProjectile>();
    engine::RegisterType<DestroyObjectOverTime>();
    // The remaining weapon kinds are registered inside this call, so a new kind belongs there and
    // not in this list.
    RegisterSpellWeaponKinds();
    engine::RegisterType<RangeAttackEnemy>();
    engine::RegisterType<LookAtNearestEnemy>();
    engine::RegisterType<Progressbar>();
    engine::RegisterType<DamagableProgressBar>();
    engine::RegisterType<SkillVFX>();
    engine::RegisterType<EnemyTowerAnimator>();
}

}  // namespace game
