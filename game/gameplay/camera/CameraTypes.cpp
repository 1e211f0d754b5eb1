/*
 * Registers the camera components and camera state assets with the engine's reflection, one call
 * per type, so a class added to the set needs its own line here.
 */
#include "game/gameplay/camera/CameraTypes.h"

#include "engine/core/Reflection.h"
#include "game/gameplay/camera/CameraManager.h"
#include "game/gameplay/camera/CameraShakeTriggers.h"
#include "game/gameplay/camera/FollowTarget.h"
#include "game/gameplay/camera/SegmentFadeTargets.h"
#include "game/gameplay/camera/VirtualCameraHelpers.h"

namespace game {

void RegisterGameCameraTypes() {
    using engine::RegisterType;
    RegisterType<VirtualCameraTargetSetter>();
    RegisterType<VirtualCameraPositionResetter>();
    RegisterType<PlayerDeathCameraShake>();
    RegisterType<LockCameraY>();
    RegisterType<PlayerHitShake>();
    RegisterType<LandingShake>();
    RegisterType<SegmentFadeTargets>();
    // The camera rig.
    RegisterType<CameraHolder>();
    // The states are data assets rather than behaviours but go through the same call, and the
    // derived FollowCameraState is registered separately from its base.
    RegisterType<CameraState>();
    RegisterType<FollowCameraState>();
    RegisterType<CameraStateSwitcher>();
    RegisterType<CameraMover>();
    RegisterType<CameraRotator>();
    RegisterType<CameraAnimator>();
    RegisterType<CameraManager>();
    RegisterType<CameraManagerDebug>();
    RegisterType<FollowTarget>();
}

}  // namespace game
