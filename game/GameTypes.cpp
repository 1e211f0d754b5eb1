/*
 * Registers the reflected types of the engine and then of the game by calling each module's
 * registration function in a fixed order. The types themselves are listed in the modules, so a new
 * type in an existing module is added there, and only a new module needs a call here.
 */
#include "game/GameTypes.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioModule.h"
#include "engine/camera/CameraModule.h"
#include "engine/core/CoreModule.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/AudioTypes.h"
#include "game/combat/CombatPhysicsTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/core/config/CoreGameTypes.h"
#include "game/devtools/BotPlayer.h"
#include "game/flow/FlowTypes.h"
#include "game/flow/GameLogic.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/GameplayTypes.h"
#include "game/gameplay/camera/CameraTypes.h"
#include "game/gameplay/input/InputKitTypes.h"
#include "game/meta/Currency.h"
#include "game/notifications/PushNotifications.h"
#include "game/persistence/PersistenceModule.h"
#include "game/toolkit/ToolkitPhysicsTypes.h"
#include "game/toolkit/TriggerActionTypes.h"
#include "game/ui/GamePopups.h"
#include "game/ui/ValueViewTypes.h"
#include "game/visual/VisualVariants.h"

namespace game {

// Boot calls this before engine::Boot, and a process may boot more than once, so each function
// called here has to tolerate being run again.
void RegisterAllTypes() {
    engine::RegisterCoreTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterRenderTypes();
    engine::RegisterCameraTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    engine::RegisterAudioTypes();
    RegisterCoreGameTypes();
    RegisterPersistenceTypes();
    RegisterTriggerActionTypes();
    RegisterValueViewTypes();
    RegisterCombatPhysicsTypes();
    RegisterCombatTypes();
    RegisterToolkitPhysicsTypes();
    // Unqualified, so this is the game's own function and not engine::RegisterAudioTypes above;
    // both calls are needed.
    RegisterAudioTypes();
    RegisterGameplayTypes();
    RegisterGameCameraTypes();
    RegisterInputKitTypes();
    RegisterCurrencyTypes();
    RegisterLevelTypes();
    RegisterGameLoopTypes();
    RegisterPopupTypes();
    RegisterVisualTypes();
    RegisterFlowTypes();
    RegisterNotificationTypes();
    RegisterDevtoolsTypes();
}

}  // namespace game
