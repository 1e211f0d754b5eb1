// FollowTarget: a simple follow camera (or any object) that glides after a target along chosen
// axes, and turns its first child toward a look target by yaw only. It moves only while the game
// is started. Each move restarts one reused timed change instead of starting a new one.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "game/gameplay/camera/CameraManager.h"

namespace game {

enum class MoveType : int { OnlyZ = 0, ZX = 1, ZY = 2, ZXY = 3, XY = 4, OnlyX = 5, OnlyY = 6 };

class FollowTarget : public engine::Behaviour {
  public:
    SS_CLASS(FollowTarget, engine::Behaviour)
    SS_FIELDS(lookAt, LookAtTarget, target, MoveType, YOffset, XOffset, ZOffset, cameraSpeed, inCamera,
              endAnimation)
    SS_METHODS(SetParametersATStart, ClearParameters, AAAAASTOP)

    bool lookAt = false;
    engine::Ref<engine::Transform> LookAtTarget;
    engine::Ref<engine::Transform> target;
    game::MoveType MoveType = game::MoveType::OnlyZ;
    float YOffset = -1;
    float XOffset = -1;
    float ZOffset = 0;
    float cameraSpeed = 0.2f;
    engine::Ref<engine::Camera> inCamera;
    engine::Ref<engine::Animator> endAnimation;

    // Records the field of view, the pose and the poses of the first child and its first child.
    void SetParametersATStart();
    // Puts back what SetParametersATStart recorded.
    void ClearParameters();
    // Switches the end animation off.
    void AAAAASTOP();
    // The position this object heads for now.
    engine::Vector3 Goal() const;

  protected:
    void WhenCreated() override;
    void EachFrame() override;
    void EachLateFrame() override;

  private:
    struct Pose {
        engine::Vector3 position{0};
        engine::Quaternion rotation{1, 0, 0, 0};
    };
    float startFoV = 60;
    Pose _start, _child, _grandChild;
    RigTween<engine::Vector3> _move;
    RigTween<engine::Quaternion> _turn;
};

}  // namespace game

SS_ENUM_NAMES(game::MoveType, OnlyZ, ZX, ZY, ZXY, XY, OnlyX, OnlyY)
