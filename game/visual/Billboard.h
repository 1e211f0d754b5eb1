// Billboards: sprites and world-space labels kept turned to the camera or to a fixed direction,
// or pinned above a target.
//
// Index
//   BillboardBase      Target, Init(target), LookAtTarget
//   CameraBillboard    turns with the main camera (plus rotationOffset degrees)
//   DirectionBillboard world Euler angles = _direction x 90 degrees
//   UIBillboard        a world-space label above its parent, carried by the camera so it faces it
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace game {

class BillboardBase : public engine::Behaviour {
  public:
    SS_CLASS(BillboardBase, engine::Behaviour)
    SS_FIELDS(Target)

    engine::Ref<engine::Transform> Target;
    virtual void Init(engine::Transform* target) { Target = target; }
    virtual void LookAtTarget() = 0;
};

class CameraBillboard : public BillboardBase {
  public:
    SS_CLASS(CameraBillboard, BillboardBase)
    SS_FIELDS(rotationOffset)

    engine::Vector3 rotationOffset{0};
    void LookAtTarget() override;

  protected:
    void WhenCreated() override;
    void EachLateFrame() override;
};

class DirectionBillboard : public BillboardBase {
  public:
    SS_CLASS(DirectionBillboard, BillboardBase)
    SS_FIELDS(_direction)

    engine::Vector3 _direction{0};
    void RotateToDirection();
    void LookAtTarget() override { RotateToDirection(); }

  protected:
    void EachLateFrame() override;
};

class UIBillboard : public BillboardBase {
  public:
    SS_CLASS(UIBillboard, BillboardBase)
    SS_FIELDS(_canvas, _yOffset, _camera)

    engine::Ref<engine::Canvas> _canvas;
    float _yOffset = 1.5f;
    engine::Ref<engine::Camera> _camera;

    void LookAtTarget() override;
    bool IsSeen() const { return _seen; }

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;
    void EachLateFrame() override;
    void WhenSeen() override { _seen = true; }
    void WhenUnseen() override { _seen = false; }

  private:
    void Attach();
    bool _attached = false;
    bool _seen = true;
};

}  // namespace game
