#include "engine/camera/CameraBrain.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

std::vector<CameraBrain*>& Registry() {
    static std::vector<CameraBrain*> brains;
    return brains;
}

}  // namespace

void CameraBrain::WhenEnabled() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void CameraBrain::WhenDisabled() {
    std::erase(Registry(), this);
}

const std::vector<CameraBrain*>& CameraBrain::AllBrains() {
    return Registry();
}

Camera* CameraBrain::OutputCamera() const {
    return GetComponent<Camera>();
}

VirtualCamera* CameraBrain::ChooseLiveCamera() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCamera::AllCameras()) {
        if (!v->IsActiveAndEnabled() || v->IsDestroyRequested()) continue;
        if (!best || v->Priority() > best->Priority() ||
            (v->Priority() == best->Priority() && v->ActivationStamp() > best->ActivationStamp()))
            best = v;
    }
    return best;
}

float CameraBrain::FrameDeltaTime() const {
    return _ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
}

void CameraBrain::ManualUpdate() {
    UpdateBrain(FrameDeltaTime());
}

void CameraBrain::UpdateBrain(float deltaTime) {
    // Time moves on once per frame, however often the brain is asked to update.
    if (Time::FrameCount() == _lastFrame && deltaTime > 0) deltaTime = 0;
    _lastFrame = Time::FrameCount();

    VirtualCamera* live = ChooseLiveCamera();
    VirtualCamera* outgoing = _live.Get();
    // A live camera that was destroyed reads as empty: that is a switch too.
    if (live != outgoing || (_hadLive && !outgoing)) {
        // Blend from what the player saw last, so a camera that vanished mid-blend cannot jerk.
        _blending = _blendTime > 0 && _hasOutput && _hadLive && live;
        if (_blending) {
            _blendFrom = _output;
            _blendElapsed = 0;
        }
        if (live) live->InvalidatePreviousState();  // a camera going live starts where it belongs
        _live = live;
        _hadLive = live != nullptr;
        CameraActivated.Invoke(live, outgoing);
    }
    if (!live) return;  // nothing to show: the camera keeps its pose

    Camera* cam = OutputCamera();
    live->UpdateCameraState(Vec3::Up, deltaTime, cam ? cam->Aspect() : 9.0f / 16.0f);
    CameraState out = live->State();
    if (_blending) {
        _blendElapsed += std::max(deltaTime, 0.0f);
        float t = _blendElapsed / _blendTime;
        if (t >= 1)
            _blending = false;
        else
            out = CameraState::Lerp(_blendFrom, out, Mathf::SmoothStep(0, 1, t));
    }
    _output = out;
    _hasOutput = true;

    if (Transform* t = GetTransform()) t->SetPositionAndRotation(out.FinalPosition(), out.FinalOrientation());
    if (cam) cam->SetFieldOfView(out.fieldOfView);
    Updated.Invoke();
}

}  // namespace engine
