#include "engine/camera/CameraNoise.h"

#include <cmath>
#include <glm/gtc/noise.hpp>

namespace engine {
namespace {

// One noise curve per channel: the same time, a different row of the noise plane. Rows sit
// between lattice lines, where gradient noise is not pinned to zero.
float Channel(double time, float frequency, int seed, int channel) {
    const float row = 0.37f + static_cast<float>(seed) * 17.13f + static_cast<float>(channel) * 3.71f;
    const double x = time * static_cast<double>(frequency);
    // Periodic noise lets the argument wrap, so float precision holds over long sessions.
    constexpr double kPeriod = 1024.0;
    const float wrapped = static_cast<float>(x - kPeriod * std::floor(x / kPeriod));
    return glm::perlin(glm::vec2(wrapped, row), glm::vec2(static_cast<float>(kPeriod), 4096.0f));
}

}  // namespace

void CameraNoise::MutateCameraState(VirtualCamera& vcam, CameraState& state, float deltaTime) {
    (void)vcam;
    if (deltaTime > 0) _time += static_cast<double>(deltaTime) * _frequencyGain;
    if (_amplitudeGain == 0) return;
    Vector3 p, r;
    for (int i = 0; i < 3; ++i) {
        p[i] = _positionAmplitude[i] * Channel(_time, _positionFrequency[i], _seed, i);
        r[i] = _rotationAmplitude[i] * Channel(_time, _rotationFrequency[i], _seed, i + 3);
    }
    state.positionCorrection += state.rawOrientation * (p * _amplitudeGain);
    state.orientationCorrection = state.orientationCorrection * Quat::Euler(r * _amplitudeGain);
}

}  // namespace engine
