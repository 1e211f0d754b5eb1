/*
 * Moves an object after a target and turns its first child toward a look point, in two passes of a
 * frame. EachFrame picks the goals and restarts the move and the turn from the current pose;
 * EachLateFrame advances them and writes the result. Because the start is taken afresh each time,
 * the motion closes a share of the remaining gap instead of running along a fixed path.
 */
#include "game/gameplay/camera/FollowTarget.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/gameplay/GameStateHandler.h"

namespace game {

using engine::Vector3;

void FollowTarget::WhenCreated() {
    SetParametersATStart();
}

void FollowTarget::SetParametersATStart() {
    if (engine::Camera* c = inCamera.Get()) startFoV = c->FieldOfView();
    engine::Transform* t = GetTransform();
    _start = {t->Position(), t->Rotation()};
    if (t->ChildCount() > 0) {
        engine::Transform* c = t->GetChild(0);
        _child = {c->LocalPosition(), c->LocalRotation()};
        if (c->ChildCount() > 0)
            _grandChild = {c->GetChild(0)->LocalPosition(), c->GetChild(0)->LocalRotation()};
    }
}

void FollowTarget::ClearParameters() {
    // A move or turn still active would overwrite the restored pose in the next late frame.
    _move.Stop();
    _turn.Stop();
    if (engine::Camera* c = inCamera.Get()) c->SetFieldOfView(startFoV);
    engine::Transform* t = GetTransform();
    t->SetPositionAndRotation(_start.position, _start.rotation);
    if (t->ChildCount() > 0) {
        engine::Transform* c = t->GetChild(0);
        c->SetLocalPositionAndRotation(_child.position, _child.rotation);
        if (c->ChildCount() > 0)
            c->GetChild(0)->SetLocalPositionAndRotation(_grandChild.position, _grandChild.rotation);
    }
}

void FollowTarget::AAAAASTOP() {
    if (engine::Animator* a = endAnimation.Get()) a->SetEnabled(false);
}

Vector3 FollowTarget::Goal() const {
    Vector3 p = GetTransform()->Position();
    engine::Transform* t = target.Get();
    if (!t) return p;
    // Offsets are subtracted, so the default YOffset of -1 puts the goal 1 above the target.
    const Vector3 q = t->Position() - Vector3(XOffset, YOffset, ZOffset);
    // The field MoveType shares its name with the enum; a name before :: is looked up only among
    // types and namespaces, so both uses work. Axes that are not chosen keep this object's own
    // coordinate.
    const bool x = MoveType == MoveType::ZX || MoveType == MoveType::ZXY || MoveType == MoveType::XY ||
                   MoveType == MoveType::OnlyX;
    const bool y = MoveType == MoveType::ZY || MoveType == MoveType::ZXY || MoveType == MoveType::XY ||
                   MoveType == MoveType::OnlyY;
    const bool z = MoveType == MoveType::OnlyZ || MoveType == MoveType::ZX || MoveType == MoveType::ZY ||
                   MoveType == MoveType::ZXY;
    if (x) p.x = q.x;
    if (y) p.y = q.y;
    if (z) p.z = q.z;
    return p;
}

void FollowTarget::EachFrame() {
    GameStateHandler* h = GameStateHandler::Instance();
    if (!h || !h->IsStarted()) return;
    const float dt = engine::Time::DeltaTime();
    engine::Transform* self = GetTransform();
    // Restarting the one move toward the new goal: nothing is allocated per frame.
    if (target) _move.Restart(self->Position(), Goal(), dt * cameraSpeed);
    if (!lookAt || self->ChildCount() == 0) return;
    engine::Transform* look = LookAtTarget.Get();
    if (!look) return;
    engine::Transform* child = self->GetChild(0);
    Vector3 to = look->Position() - child->Position();
    to.y = 0;
    // A look target straight above or below leaves no direction to take a yaw from.
    if (glm::dot(to, to) < 1e-10f) return;
    const Vector3 e = child->EulerAngles();
    const float yaw = engine::Quat::ToEuler(engine::Quat::LookRotation(to)).y;
    _turn.Restart(child->Rotation(), engine::Quat::Euler(e.x, yaw, e.z), dt * 10);
}

void FollowTarget::EachLateFrame() {
    const float dt = engine::Time::DeltaTime();
    engine::Transform* self = GetTransform();
    if (_move.active) {
        _move.Advance(dt);
        // With cameraSpeed 5 the move lasts five frame times, so one step covers a fifth: a gap of
        // 10 shrinks to 8, then to 6.4 if the target and frame time hold steady. At 1 or less the
        // goal is reached in one step.
        self->SetPosition(_move.from + (_move.to - _move.from) * _move.Progress());
    }
    if (_turn.active && self->ChildCount() > 0) {
        _turn.Advance(dt);
        self->GetChild(0)->SetRotation(glm::normalize(glm::slerp(_turn.from, _turn.to, _turn.Progress())));
    }
}

}  // namespace game
