/*
 * Hands the classes of the trigger and action kit to the engine's type registration in three
 * blocks: actions, then triggers with their conditions, then roots with effects and providers. The
 * calls take no arguments and keep nothing here, so the function is a plain list. A new class
 * needs both its header among the includes and a line in the matching block, because no step
 * collects classes automatically.
 */
#include "game/toolkit/TriggerActionTypes.h"

#include "engine/core/Reflection.h"
#include "game/toolkit/actions/CallbackAction.h"
#include "game/toolkit/actions/CooldownAction.h"
#include "game/toolkit/actions/DebugAction.h"
#include "game/toolkit/actions/DelayedAction.h"
#include "game/toolkit/actions/DestroySceneObjectAction.h"
#include "game/toolkit/actions/DestroySceneObjectsAction.h"
#include "game/toolkit/actions/HitPauseAction.h"
#include "game/toolkit/actions/OnceAction.h"
#include "game/toolkit/actions/PlaySoundAction.h"
#include "game/toolkit/actions/QueueAnimationAction.h"
#include "game/toolkit/actions/RandomChanceAction.h"
#include "game/toolkit/actions/RandomPositionAction.h"
#include "game/toolkit/actions/RandomSampleAction.h"
#include "game/toolkit/actions/SendEditorEventAction.h"
#include "game/toolkit/actions/SeriesAction.h"
#include "game/toolkit/actions/SetActiveAction.h"
#include "game/toolkit/actions/ShiftSplitterAction.h"
#include "game/toolkit/actions/SpawnTemplateAction.h"
#include "game/toolkit/actions/ToggleAction.h"
#include "game/toolkit/roots/RootProvider.h"
#include "game/toolkit/triggers/ButtonMonoTrigger.h"
#include "game/toolkit/triggers/PhysicalTrigger.h"
#include "game/toolkit/triggers/TriggerGroup.h"

namespace game {

void RegisterTriggerActionTypes() {
    using engine::RegisterType;
    // ActionBase is a concrete class whose own Fire just writes a log line, so it is registered
    // like the actions deriving from it. Its header comes in through the action headers, each of
    // which includes it.
    RegisterType<ActionBase>();
    RegisterType<CallbackAction>();
    RegisterType<CooldownAction>();
    RegisterType<DebugAction>();
    RegisterType<DelayedAction>();
    RegisterType<DestroySceneObjectAction>();
    RegisterType<DestroySceneObjectsAction>();
    RegisterType<HitPauseAction>();
    RegisterType<OnceAction>();
    RegisterType<PlaySoundAction>();
    RegisterType<QueueAnimationAction>();
    RegisterType<RandomChanceAction>();
    RegisterType<RandomPositionAction>();
    RegisterType<RandomSampleAction>();
    RegisterType<SendEditorEventAction>();
    RegisterType<SeriesAction>();
    RegisterType<SetActiveAction>();
    RegisterType<ShiftSplitterAction>();
    RegisterType<SpawnTemplateAction>();
    RegisterType<ToggleAction>();

    // Includes and lines do not pair up from here on: the action headers declare one action each,
    // while the trigger headers and RootProvider.h bring in several types apiece. Look for a
    // missing name there before adding an include.
    RegisterType<StartMonoTrigger>();
    RegisterType<UpdateMonoTrigger>();
    RegisterType<ButtonMonoTrigger>();
    RegisterType<ColliderTriggerEnterTrigger>();
    RegisterType<ColliderTriggerExitTrigger>();
    RegisterType<ColliderTriggerStayTrigger>();
    RegisterType<CollisionEnterTrigger>();
    RegisterType<CollisionExitTrigger>();
    RegisterType<CollisionStayTrigger>();
    RegisterType<BoxTrigger>();
    RegisterType<ColliderTagCondition>();
    RegisterType<NotFirstTimeCondition>();
    RegisterType<TriggerGroup>();

    // These are not actions, and none of the action headers declares them. Keep a new root or
    // effect in this block so that the list can be compared with its headers.
    RegisterType<TransformRoot>();
    RegisterType<CanvasGroupRoot>();
    RegisterType<AnimatorRoot>();
    RegisterType<RootBehavior>();
    RegisterType<DoLocalMoveTransformEffect>();
    RegisterType<DoScaleTransformEffect>();
    RegisterType<AnimationTriggerProvider>();
    RegisterType<DelayTriggerProvider>();
}

}  // namespace game
