// The player: stands still while fighting and travels only along segment paths. Dragging turns
// the aim pivot; right after the virtual camera has updated, a ray through the crosshair gives
// the aim point, where the suction area sits in suck-in mode and at which the gun fires by itself
// in push-out mode.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Listed.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "game/core/events/EventDisposal.h"

namespace game {

class Player;
class SuctionWeapon;
class SuctionArea;
class AutoDisabler;
class PlayerRotationControl;
class PathFollower;
class IPathProvider;
class VirtualCameraUpdater;
class InputHandler;

class PlayerController : public engine::Behaviour {
  public:
    SS_CLASS(PlayerController, engine::Behaviour)
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    void Init(engine::Vector3 startedPos);
    void MoveBy(IPathProvider* pathProvider);
    void StopMovement();
    bool HasItems() const;

    void CheckInaction(engine::Vector2 direction);
    void ResetInactionTime() { _currentInactionTime = 0; }

    bool IgnoresInput() const { return _ignoreInput; }
    bool CanAttack() const { return _canAttack; }
    // The aim point of the last camera update.
    engine::Vector3 AimPoint() const { return _aimPoint; }
    // The aim point for the crosshair now: the hit point, or the ray's end when nothing is hit.
    engine::Vector3 ComputeAimPoint() const;
    SuctionWeapon* Weapon() const;
    SuctionArea* Area() const;
    PlayerRotationControl* RotationControl() const;
    PathFollower* Follower() const;

    engine::Ref<Player> _playerTag;
    float _searchingItemsSphereSize = 40;
    engine::Ref<SuctionWeapon> _suctionWeapon;
    engine::Ref<SuctionArea> _suctionArea;
    int _collisionLayerMask = ~0;
    engine::Ref<AutoDisabler> _targetPoint;
    engine::Ref<PlayerRotationControl> _playerRotationControl;
    float _inactionTime = 3;
    engine::Ref<PathFollower> _follower;

  protected:
    void EachFrame() override;
    void WhenDestroyed() override;

  private:
    void UpdateAfterCamera();
    void OnStartGame();
    void OnEndGame();
    void DisableRotationLock();
    void OnEndAmmo();
    void OnPathCompleted();
    void Unhook();

    bool _canAttack = false;
    engine::Ref<VirtualCameraUpdater> _cameraUpdater;
    engine::Ref<InputHandler> _inputHandler;
    EventDisposal _disposal;
    bool _ignoreInput = true;
    float _currentInactionTime = 0;
    engine::Vector2 _crossHairPos{0};
    engine::Vector3 _aimPoint{0};
    bool _hooked = false;
    engine::Quaternion _homeRotation{1, 0, 0, 0};  // heading at the first level build
    bool _homeRecorded = false;
    engine::Listed<PlayerController> _listed{this};  // found without walking the scene
};

}  // namespace game
