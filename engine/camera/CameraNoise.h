// CameraNoise: a hand-held or shaking camera. Smooth gradient (Perlin) noise on each axis of the
// position (metres, camera axes) and rotation (degrees), scaled by AmplitudeGain and sped up by
// FrequencyGain. Applied as a correction, so damping and extensions never see it; a gain of 0
// leaves the camera exactly still. Its clock runs on the delta time the brain hands down.
#pragma once

#include "engine/camera/VirtualCamera.h"

namespace engine {

class CameraNoise : public CameraPipelineComponent {
  public:
    SS_CLASS(CameraNoise, CameraPipelineComponent)
    SS_FIELDS(_amplitudeGain, _frequencyGain, _positionAmplitude, _positionFrequency, _rotationAmplitude,
              _rotationFrequency, _seed)

    float AmplitudeGain() const { return _amplitudeGain; }
    void SetAmplitudeGain(float gain) { _amplitudeGain = gain; }
    float FrequencyGain() const { return _frequencyGain; }
    void SetFrequencyGain(float gain) { _frequencyGain = gain; }
    Vector3 PositionAmplitude() const { return _positionAmplitude; }
    void SetPositionAmplitude(Vector3 metres) { _positionAmplitude = metres; }
    Vector3 PositionFrequency() const { return _positionFrequency; }
    void SetPositionFrequency(Vector3 hertz) { _positionFrequency = hertz; }
    Vector3 RotationAmplitude() const { return _rotationAmplitude; }
    void SetRotationAmplitude(Vector3 degrees) { _rotationAmplitude = degrees; }
    Vector3 RotationFrequency() const { return _rotationFrequency; }
    void SetRotationFrequency(Vector3 hertz) { _rotationFrequency = hertz; }
    // Noise time so far (seconds x frequency gain).
    double NoiseTime() const { return _time; }
    void SetNoiseTime(double t) { _time = t; }

    CameraStage Stage() const override { return CameraStage::Noise; }
    void MutateCameraState(VirtualCamera& vcam, CameraState& state, float deltaTime) override;

  private:
    float _amplitudeGain = 1;
    float _frequencyGain = 1;
    Vector3 _positionAmplitude{0.05f, 0.05f, 0.02f};
    Vector3 _positionFrequency{7, 8, 6};
    Vector3 _rotationAmplitude{1.5f, 1.5f, 0.75f};
    Vector3 _rotationFrequency{6, 7, 5};
    int _seed = 0;  // cameras with different seeds shake differently

    double _time = 0;
};

}  // namespace engine
