/*
 * Decides when the player may aim and shoot, and where the aim lands. Two flags gate both the
 * turning in EachFrame and the aiming after each camera update: _ignoreInput is lifted between
 * StartGame and EndGame, and _canAttack is down while the player travels. MoveBy hands a path to
 * the follower, whose completion restores _canAttack and raises ReachDestination. Init must come
 * first, as it hooks the camera, weapon and follower events that the rest depends on.
 */
#include "game/gameplay/player/PlayerController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/player/PlayerRotationControl.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "game/movement/PathFollowing.h"

namespace game {

using engine::Vector3;

void PlayerController::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_playerTag>("_playerTag");
    b.Field<&Self::_searchingItemsSphereSize>("_searchingItemsSphereSize");
    b.Field<&Self::_suctionWeapon>("_suctionWeapon");
    b.Field<&Self::_suctionArea>("_suctionArea");
    b.Field<&Self::_collisionLayerMask>("_collisionLayerMask");
    b.Field<&Self::_targetPoint>("_targetPoint");
    b.Field<&Self::_playerRotationControl>("_playerRotationControl");
    b.Field<&Self::_inactionTime>("_inactionTime");
    b.Field<&Self::_follower>("_follower");
}

SuctionWeapon* PlayerController::Weapon() const {
    return _suctionWeapon.Get();
}
SuctionArea* PlayerController::Area() const {
    return _suctionArea.Get();
}
PlayerRotationControl* PlayerController::RotationControl() const {
    return _playerRotationControl.Get();
}
PathFollower* PlayerController::Follower() const {
    return _follower.Get();
}
bool PlayerController::HasItems() const {
    SuctionWeapon* w = _suctionWeapon.Get();
    return w && w->HasItems();
}

void PlayerController::Init(Vector3 startedPos) {
    if (Player* p = _playerTag.Get()) p->Init();
    GetTransform()->SetPosition(startedPos);
    // The glide to a later segment turned the player; a rebuilt level starts heading ahead again.
    if (!_homeRecorded) {
        _homeRotation = GetTransform()->Rotation();
        _homeRecorded = true;
    }
    GetTransform()->SetRotation(_homeRotation);
    // Must come before _cameraUpdater is assigned again, because the old handler has to be removed
    // from the updater it was added to.
    Unhook();
    _inputHandler = InputHandler::Instance();
    _cameraUpdater = VirtualCameraUpdater::Instance();
    if (VirtualCameraUpdater* u = _cameraUpdater.Get())
        u->CameraUpdated.Add(this, &PlayerController::UpdateAfterCamera);
    if (PlayerRotationControl* r = _playerRotationControl.Get()) r->Init();
    if (SuctionArea* a = _suctionArea.Get()) a->Init();
    if (SuctionWeapon* w = _suctionWeapon.Get()) {
        w->Init(_suctionArea.Get());
        w->NoAmmo.Add(this, &PlayerController::OnEndAmmo);
    }
    if (AutoDisabler* m = _targetPoint.Get()) m->Hide();
    _ignoreInput = true;
    if (PathFollower* f = _follower.Get()) f->PathCompleted().Add(this, &PlayerController::OnPathCompleted);
    _hooked = true;
    // Aiming still waits for StartGame, since _ignoreInput is set as well.
    _canAttack = true;
    if (CrossHairHandler* c = CrossHairHandler::Instance()) _crossHairPos = c->GetPosition();
    // Init runs again for each rebuilt level; without this, every global event would be handled
    // once per build.
    _disposal.Dispose();
    _disposal.Add(EventManager::Add(GameStatesEM::StartGame, this, &PlayerController::OnStartGame));
    _disposal.Add(EventManager::Add(GameStatesEM::EndGame, this, &PlayerController::OnEndGame));
    _disposal.Add(EventManager::Add(LevelEnum::SetNextStage, this, &PlayerController::DisableRotationLock));
}

void PlayerController::Unhook() {
    // Makes a call before the first Init, or a second call in a row, do nothing.
    if (!_hooked) return;
    if (VirtualCameraUpdater* u = _cameraUpdater.Get())
        u->CameraUpdated.Remove(this, &PlayerController::UpdateAfterCamera);
    if (SuctionWeapon* w = _suctionWeapon.Get()) w->NoAmmo.Remove(this, &PlayerController::OnEndAmmo);
    if (PathFollower* f = _follower.Get())
        f->PathCompleted().Remove(this, &PlayerController::OnPathCompleted);
    _hooked = false;
}

void PlayerController::WhenDestroyed() {
    _disposal.Dispose();
    Unhook();
}

void PlayerController::MoveBy(IPathProvider* pathProvider) {
    // Lowered before the follower gets the path, so that OnPathCompleted has the last word even if
    // it runs within that call.
    _canAttack = false;
    if (PathFollower* f = _follower.Get()) f->ChangeProvider(pathProvider, 0);
}

// Leaves _canAttack as it is: after MoveBy, only OnPathCompleted or another Init raises it.
void PlayerController::StopMovement() {
    if (PathFollower* f = _follower.Get()) f->StopRoute();
}

void PlayerController::EachFrame() {
    if (_ignoreInput || !_canAttack) return;
    InputHandler* input = _inputHandler.Get();
    PlayerRotationControl* r = _playerRotationControl.Get();
    if (input && r) r->RotateCamera(input->GetDirection());
}

Vector3 PlayerController::ComputeAimPoint() const {
    VirtualCameraUpdater* u = _cameraUpdater.Get();
    engine::Camera* cam = u ? u->Camera() : nullptr;
    // Without a camera the aim is straight ahead of the player, 40 units away at the default size.
    if (!cam) return GetTransform()->Position() + GetTransform()->Forward() * _searchingItemsSphereSize;
    const engine::Ray ray = u->SteadyRay(_crossHairPos);
    engine::RaycastHit hit;
    // Sucking in, the ray also meets spells' projectiles, so one can be taken out of the air;
    // firing, it looks past them at what they come from.
    int mask = _collisionLayerMask;
    if (const SuctionWeapon* w = _suctionWeapon.Get(); w && w->Mode == SuctionWeapon::WeaponMode::SuckIn) {
        // Looked up once, on the first suck-in aim. The added layer matters only when
        // _collisionLayerMask leaves it out; with the default ~0 it is already included in both
        // modes.
        static const int projectiles = engine::LayerMask::GetMask({"Projectile"});
        mask |= projectiles;
    }
    if (engine::Physics::Raycast(ray, hit, _searchingItemsSphereSize, mask,
                                 engine::QueryTriggerInteraction::Ignore))
        return hit.point;
    // Nothing hit within range still gives a usable point, at the far end of the ray.
    return ray.GetPoint(_searchingItemsSphereSize);
}

void PlayerController::UpdateAfterCamera() {
    // While blocked, the aim point is not refreshed, so AimPoint keeps returning the last one
    // computed.
    if (_ignoreInput || !_canAttack) return;
    // Read again every time: the crosshair moves with the layout (first layout, resized window).
    if (CrossHairHandler* c = CrossHairHandler::Instance()) _crossHairPos = c->GetPosition();
    _aimPoint = ComputeAimPoint();
    SuctionWeapon* w = _suctionWeapon.Get();
    if (!w) return;
    // Push-out mode tries to fire on every camera update; otherwise the suction area follows the
    // aim point.
    if (w->Mode == SuctionWeapon::WeaponMode::PushOut)
        w->TryShoot(_aimPoint);
    else if (SuctionArea* a = _suctionArea.Get())
        a->SetPosition(_aimPoint);
}

void PlayerController::OnStartGame() {
    _ignoreInput = false;
    if (SuctionWeapon* w = _suctionWeapon.Get()) w->SwitchWeaponMode(SuctionWeapon::WeaponMode::PushOut);
}

void PlayerController::OnEndGame() {
    // This alone stops turning and firing; _canAttack is not touched.
    _ignoreInput = true;
    if (SuctionArea* a = _suctionArea.Get()) a->DoDisable();
    if (AutoDisabler* m = _targetPoint.Get()) m->Hide();
}

// Runs on SetNextStage, which the level raises after it has called MoveBy, so the aim is reset as
// the player sets off.
void PlayerController::DisableRotationLock() {
    _canAttack = false;
    if (PlayerRotationControl* r = _playerRotationControl.Get()) r->ResetRotation();
}

void PlayerController::OnEndAmmo() {
    EventManager::Invoke(LevelEnum::EndPlayerItems);
}

void PlayerController::OnPathCompleted() {
    // Attack and rotation are restored before the event, because its listener turns on the enemies
    // of the segment just reached.
    _canAttack = true;
    if (PlayerRotationControl* r = _playerRotationControl.Get()) r->ResetRotation();
    EventManager::Invoke(PlayerEnum::ReachDestination);
}

void PlayerController::CheckInaction(engine::Vector2 direction) {
    // Compares the squared length, so a drag shorter than 0.00001 counts as no input.
    if (glm::dot(direction, direction) < 1e-10f) {
        _currentInactionTime += engine::Time::DeltaTime();
        // The limit must be exceeded, not just met: with 3 seconds and frames of 0.5, the sixth
        // idle call reaches 3.0 and does nothing, the seventh reaches 3.5, resets the rotation and
        // starts the count over.
        if (_currentInactionTime > _inactionTime) {
            if (PlayerRotationControl* r = _playerRotationControl.Get()) r->ResetRotation();
            _currentInactionTime = 0;
        }
    } else {
        _currentInactionTime = 0;
    }
}

}  // namespace game
