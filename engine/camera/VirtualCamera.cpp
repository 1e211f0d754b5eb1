/*
 * Turns a camera's settings and targets into a pose: UpdateCameraState fills a fresh CameraState,
 * passes it through the body, aim and noise steps with the extensions after each, then writes it
 * to the transform and to _state. Enabled cameras sit in one shared registry, and a shared counter
 * stamps them to order equal priorities. Warps, forced poses and invalidation are handed on to the
 * pipeline components, which may keep smoothing history of their own.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>

#include "engine/camera/CameraBrain.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

std::vector<VirtualCamera*>& Registry() {
    static std::vector<VirtualCamera*> cams;
    return cams;
}

uint64_t NextStamp() {
    // Stamps start at 1, so the 0 of a camera never enabled or prioritised is lower than any
    // issued stamp.
    static uint64_t counter = 0;
    return ++counter;
}

}  // namespace

void VirtualCamera::WhenEnabled() {
    _stamp = NextStamp();
    auto& r = Registry();
    // A repeated call keeps the camera's place and adds no duplicate, though its stamp is renewed.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void VirtualCamera::WhenDisabled() {
    std::erase(Registry(), this);
}

const std::vector<VirtualCamera*>& VirtualCamera::AllCameras() {
    return Registry();
}

void VirtualCamera::Prioritize() {
    _stamp = NextStamp();
}

bool VirtualCamera::IsLive() const {
    for (CameraBrain* b : CameraBrain::AllBrains())
        if (b->ActiveVirtualCamera() == this) return true;
    return false;
}

CameraPipelineComponent* VirtualCamera::PipelineComponent(CameraStage stage) const {
    const SceneObject* go = GetSceneObject();
    if (!go) return nullptr;
    for (Component* c : go->Components()) {
        auto* p = dynamic_cast<CameraPipelineComponent*>(c);
        // The first match in component order wins; later components of the same stage are ignored.
        if (p && p->Enabled() && !p->IsDestroyRequested() && p->Stage() == stage) return p;
    }
    return nullptr;
}

void VirtualCamera::RunExtensions(CameraStage stage, CameraState& state, float deltaTime) {
    for (CameraExtension* e : _extensions)
        if (e->Enabled()) e->PostPipelineStage(*this, stage, state, deltaTime);
}

void VirtualCamera::UpdateCameraState(Vector3 worldUp, float deltaTime, float aspect) {
    Transform* self = GetTransform();
    if (!self) return;
    // There is no previous pose to glide from, so a negative time makes the components cut.
    if (!_previousValid) deltaTime = -1;
    // Copy the list first: an extension may add or remove components while it runs.
    _extensions.clear();
    GetComponents(_extensions);

    CameraState s;
    s.referenceUp = worldUp;
    s.fieldOfView = Mathf::Clamp(_fieldOfView, 1.0f, 179.0f);  // asset values too
    s.aspect = aspect > 0 ? aspect : 9.0f / 16.0f;
    // The transform still holds the last written pose, so a camera with neither a body nor a
    // follow target stays put.
    s.rawPosition = self->Position();
    s.rawOrientation = self->Rotation();
    Transform* follow = Follow();
    // Known before the body runs, so a framing body frames with this frame's orientation.
    if (_aim == AimMode::SameAsFollowTarget && follow) s.rawOrientation = follow->Rotation();

    if (CameraPipelineComponent* body = PipelineComponent(CameraStage::Body))
        body->MutateCameraState(*this, s, deltaTime);
    else if (follow)
        s.rawPosition = follow->Position() + _followOffset;
    RunExtensions(CameraStage::Body, s, deltaTime);

    if (_aim == AimMode::LookAtTarget) {
        if (Transform* look = LookAt()) {
            Vector3 dir = look->Position() - s.rawPosition;
            // Closer than about 0.0001 units there is no usable direction, so the orientation is
            // left as it was.
            if (Vec::SqrMagnitude(dir) > 1e-8f) s.rawOrientation = Quat::LookRotation(dir, worldUp);
        }
    } else if (_aim == AimMode::SameAsFollowTarget && follow) {
        // Set again, since the body or its extensions may have changed the orientation.
        s.rawOrientation = follow->Rotation();
    }
    RunExtensions(CameraStage::Aim, s, deltaTime);

    if (CameraPipelineComponent* noise = PipelineComponent(CameraStage::Noise))
        noise->MutateCameraState(*this, s, deltaTime);
    RunExtensions(CameraStage::Noise, s, deltaTime);
    RunExtensions(CameraStage::Finalize, s, deltaTime);
    _extensions.clear();

    self->SetPositionAndRotation(s.rawPosition, s.rawOrientation);
    _state = s;
    _previousValid = true;
}

void VirtualCamera::OnTargetObjectWarped(Transform* target, Vector3 delta) {
    const SceneObject* go = GetSceneObject();
    if (!go) return;
    // A copy, so a handler that adds or removes components does not disturb the loop. Disabled
    // components are told too.
    std::vector<Component*> comps = go->Components();
    for (Component* c : comps) {
        if (auto* p = dynamic_cast<CameraPipelineComponent*>(c))
            p->OnTargetObjectWarped(*this, target, delta);
        else if (auto* e = dynamic_cast<CameraExtension*>(c))
            e->OnTargetObjectWarped(*this, target, delta);
    }
}

void VirtualCamera::ForceCameraPosition(Vector3 position, Quaternion rotation) {
    if (Transform* t = GetTransform()) t->SetPositionAndRotation(position, rotation);
    if (const SceneObject* go = GetSceneObject())
        for (Component* c : go->Components())
            if (auto* p = dynamic_cast<CameraPipelineComponent*>(c))
                p->ForceCameraPosition(position, rotation);
    _state.rawPosition = position;
    _state.rawOrientation = rotation;
}

void VirtualCamera::InvalidatePreviousState() {
    // This flag makes the next update pass a negative deltaTime; the components also drop their
    // own history.
    _previousValid = false;
    if (const SceneObject* go = GetSceneObject())
        for (Component* c : go->Components())
            if (auto* p = dynamic_cast<CameraPipelineComponent*>(c)) p->InvalidatePreviousState();
}

}  // namespace engine
