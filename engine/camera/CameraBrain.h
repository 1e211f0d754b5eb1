// CameraBrain: sits on the object of the output camera (engine::Camera) and shows the live virtual
// camera there: the enabled one of the highest priority (the last enabled among equals). Switching
// cuts, or blends over BlendTime seconds with an ease in and out from the last shown pose.
//
// UpdateMethod::EachLateFrame updates in the engine's virtual-camera phase (after EachLateFrame);
// ManualUpdate updates only when ManualUpdate() is called (code that must aim right after the
// camera has moved calls it itself).
//
// Index
//   UpdateMethod, BlendTime, IgnoreTimeScale   settings
//   ManualUpdate / UpdateBrain                 run one update now
//   ActiveVirtualCamera, IsBlending, CurrentState, OutputCamera
//   CameraActivated (incoming, outgoing), Updated   events
//   AllBrains                                  every enabled brain
#pragma once

#include <cstdint>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Event.h"

namespace engine {

class Camera;

class CameraBrain : public Behaviour {
  public:
    enum class UpdateMethod { EachLateFrame, ManualUpdate };

    SS_CLASS(CameraBrain, Behaviour)
    SS_FIELDS(_updateMethod, _blendTime, _ignoreTimeScale)

    UpdateMethod GetUpdateMethod() const { return _updateMethod; }
    void SetUpdateMethod(UpdateMethod m) { _updateMethod = m; }
    bool IsManual() const { return _updateMethod == UpdateMethod::ManualUpdate; }
    float BlendTime() const { return _blendTime; }
    void SetBlendTime(float seconds) { _blendTime = seconds < 0 ? 0 : seconds; }
    bool IgnoreTimeScale() const { return _ignoreTimeScale; }
    void SetIgnoreTimeScale(bool on) { _ignoreTimeScale = on; }

    // Updates now with this frame's delta time (a second call in the same frame moves no time on).
    void ManualUpdate();
    // Chooses the live camera, updates it and puts the result on the output camera.
    void UpdateBrain(float deltaTime);

    VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blending; }
    const CameraState& CurrentState() const { return _output; }
    Camera* OutputCamera() const;

    Event<VirtualCamera*, VirtualCamera*> CameraActivated;  // (incoming, outgoing)
    Event<> Updated;                                        // after every update

    // The enabled virtual camera a brain would show now.
    static VirtualCamera* ChooseLiveCamera();
    static const std::vector<CameraBrain*>& AllBrains();

    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    float FrameDeltaTime() const;

    UpdateMethod _updateMethod = UpdateMethod::EachLateFrame;
    float _blendTime = 0;
    bool _ignoreTimeScale = false;

    Ref<VirtualCamera> _live;
    bool _hadLive = false;
    CameraState _output;
    bool _hasOutput = false;
    bool _blending = false;
    CameraState _blendFrom;
    float _blendElapsed = 0;
    int64_t _lastFrame = -1;
};

}  // namespace engine

SS_ENUM_NAMES(engine::CameraBrain::UpdateMethod, EachLateFrame, ManualUpdate)
