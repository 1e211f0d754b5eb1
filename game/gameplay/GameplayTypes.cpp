/*
 * Makes the gameplay types known to the engine's reflection and connects combat to the player.
 * Combat receives two small functions instead of a player pointer, so it can ask for the player's
 * transform and its damageable part without holding on to a particular player. The registrations
 * that follow are grouped by area, and the movement types come in through their own function.
 */
#include "game/gameplay/GameplayTypes.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "game/combat/CombatTargets.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/entities/SuctionEntityEnemy.h"
#include "game/gameplay/entities/SuctionPropsSpawner.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/hud/PlayerHealthView.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerRotationControl.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/player/PlayerSkins.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "game/gameplay/weapon/WeaponConfig.h"
#include "game/movement/MovementTypes.h"

namespace game {

// Nothing here creates an object: the player source is only stored for later calls, so this can
// run before any Player exists. A new reflected type of these areas gets its own RegisterType line
// in the matching group.
void RegisterGameplayTypes() {
    using engine::RegisterType;
    // The enemies below find the player through combat's target source.
    CombatTargets::SetPlayerSource({[]() -> engine::Transform* {
                                        // The instance is looked up on every call, so the answer
                                        // follows whichever player is current after a scene
                                        // change. Without a player the result is null, which the
                                        // code that asks has to expect.
                                        Player* p = Player::Instance();
                                        return p ? p->GetTransform() : nullptr;
                                    },
                                    []() -> Damageable* {
                                        // Looked up separately from the transform, with the same
                                        // null result when there is no player; nothing is
                                        // captured, so no reference can outlive the player.
                                        Player* p = Player::Instance();
                                        return p ? p->GetDamageable() : nullptr;
                                    }});
    // Game state and player root.
    RegisterType<GameStateHandler>();
    RegisterType<Player>();
    RegisterType<PlayerLogic>();
    // Input.
    RegisterType<InputConfig>();
    RegisterType<SysUtils>();
    RegisterType<InputHandler>();
    RegisterType<InputConfigChanger>();
    // Player and its services.
    RegisterType<PlayerController>();
    RegisterType<PlayerRotationControl>();
    RegisterType<VirtualCameraUpdater>();
    RegisterType<CrossHairHandler>();
    RegisterType<ParticleManager>();
    RegisterType<AutoDisabler>();
    RegisterType<PlayerSaveZone>();
    // Weapon.
    RegisterType<WeaponConfig>();
    RegisterType<SuctionWeapon>();
    RegisterType<SuctionArea>();
    RegisterType<FillIndicator>();
    RegisterType<PlayerSkins>();
    RegisterType<DisplayIndicator>();
    RegisterType<SuctionAnimation>();
    RegisterType<ParticleWithCooldown>();
    // Entities and spawning.
    RegisterType<SuctionProps>();
    RegisterType<SuctionEntityEnemy>();
    RegisterType<PropsConfig>();
    RegisterType<SpawnPoint>();
    RegisterType<SuctionPropsSpawner>();
    // Routes and walking them.
    RegisterMovementTypes();
    // Segmented run.
    RegisterType<LevelSegment>();
    RegisterType<SegmentLevelLogic>();
    RegisterType<SegmentableLevel>();
    RegisterType<WolfKiller>();
    // HUD.
    RegisterType<HighlightButton>();
    RegisterType<UISegmentBox>();
    RegisterType<LevelBarView>();
    RegisterType<StepProgressBar>();
    RegisterType<TutFingerControl>();
    RegisterType<PauseRequestButton>();
    RegisterType<HUDView>();
    RegisterType<PlayerHealthView>();
}

}  // namespace game
