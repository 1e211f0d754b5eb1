#include "game/visual/Billboard.h"

#include "engine/core/SceneObject.h"

namespace game {

// Camera ---------------------------------------------------------------------------------------------
void CameraBillboard::WhenCreated() {
    if (engine::Camera* cam = engine::Camera::Main()) Init(cam->GetTransform());
}

void CameraBillboard::EachLateFrame() {
    LookAtTarget();
}

void CameraBillboard::LookAtTarget() {
    if (!Target)
        if (engine::Camera* cam = engine::Camera::Main()) Init(cam->GetTransform());
    engine::Transform* t = Target.Get();
    if (!t) return;
    GetTransform()->SetRotation(t->Rotation() * engine::Quat::Euler(rotationOffset));
}

// Direction ------------------------------------------------------------------------------------------
void DirectionBillboard::EachLateFrame() {
    RotateToDirection();
}

void DirectionBillboard::RotateToDirection() {
    GetTransform()->SetEulerAngles(_direction * 90.0f);
}

// Label above a target --------------------------------------------------------------------------------
void UIBillboard::WhenCreated() {
    Init(GetTransform()->Parent());
    Attach();
}

void UIBillboard::AtFirstFrame() {
    Attach();  // the camera may have come after this label
}

void UIBillboard::Attach() {
    if (_attached) return;
    if (!_camera) _camera = engine::Camera::Main();
    engine::Camera* cam = _camera.Get();
    if (!cam) return;
    _attached = true;
    // Carried by the camera, the label turns with it and so always faces it.
    GetTransform()->SetParent(cam->GetTransform(), true);
    GetTransform()->SetLocalRotation(engine::Quat::Identity());
    LookAtTarget();
}

void UIBillboard::EachLateFrame() {
    if (!Target) {
        engine::Object::Destroy(GetSceneObject());
        return;
    }
    Attach();
    // The label of an object that is switched off (a pooled enemy) hides with it.
    if (engine::Canvas* c = _canvas.Get()) {
        const bool show = Target->GetSceneObject()->ActiveInHierarchy();
        if (c->Enabled() != show) c->SetEnabled(show);
    }
    LookAtTarget();
}

void UIBillboard::LookAtTarget() {
    engine::Transform* t = Target.Get();
    if (!t) return;
    // Placed even while unseen: a label left behind could never come back into view.
    GetTransform()->SetPosition(t->Position() + engine::Vector3(0, _yOffset, 0));
}

}  // namespace game
