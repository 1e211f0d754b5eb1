// Small synthesis kit for the game's sound effects and music: oscillators, envelopes, filtered
// noise, mixing into a buffer, loudness normalisation and 16-bit WAV writing.
//
// Index
//   Buffer          mono float samples at kSampleRate
//   Noise           seeded white noise (the output is the same on every build)
//   OnePole         one-pole low-pass / high-pass filter
//   Env helpers     Decay, AttackDecay, Adsr
//   Tone            adds a pitched, enveloped voice (sine/triangle/square-ish, with a sweep)
//   Loudness        windowed RMS, peak, Normalize (RMS target with a peak ceiling)
//   WriteWav        16-bit PCM mono RIFF file
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline size_t Samples(double seconds) {
    return static_cast<size_t>(seconds * kSampleRate + 0.5);
}
inline double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
inline double GainToDb(double g) {
    return g > 1e-12 ? 20.0 * std::log10(g) : -240.0;
}
inline double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// xorshift64*: tiny, fast and fully reproducible.
class Noise {
  public:
    explicit Noise(uint64_t seed) : _state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    float Next() {  // uniform in [-1, 1)
        _state ^= _state >> 12;
        _state ^= _state << 25;
        _state ^= _state >> 27;
        const uint64_t r = _state * 0x2545F4914F6CDD1Dull;
        return static_cast<float>((r >> 40) * (2.0 / 16777216.0) - 1.0);
    }

  private:
    uint64_t _state;
};

class OnePole {
  public:
    // cutoff in Hz; a low-pass (high-pass is input minus low-pass).
    explicit OnePole(double cutoff) { SetCutoff(cutoff); }
    void SetCutoff(double cutoff) { _a = 1.0 - std::exp(-2.0 * kPi * cutoff / kSampleRate); }
    float LowPass(float x) {
        _z += _a * (x - _z);
        return static_cast<float>(_z);
    }
    float HighPass(float x) { return x - LowPass(x); }

  private:
    double _a = 1, _z = 0;
};

enum class Wave { Sine, Triangle, Square, Saw };

// One sample of a waveform at phase [0, 1). Square and saw are softened (few harmonics) so they
// stay pleasant and do not alias harshly.
inline double Osc(Wave w, double phase) {
    const double p = 2.0 * kPi * phase;
    switch (w) {
        case Wave::Sine:
            return std::sin(p);
        case Wave::Triangle: {
            const double f = phase - std::floor(phase);
            return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
        }
        case Wave::Square:
            return (std::sin(p) + std::sin(3 * p) / 3 + std::sin(5 * p) / 5 + std::sin(7 * p) / 7) * 1.1;
        case Wave::Saw:
            return (std::sin(p) - std::sin(2 * p) / 2 + std::sin(3 * p) / 3 - std::sin(4 * p) / 4 +
                    std::sin(5 * p) / 5) *
                   0.6;
    }
    return 0;
}

// Envelopes: t in seconds from the start of the voice.
inline double Decay(double t, double tau) {
    return t < 0 ? 0 : std::exp(-t / tau);
}
inline double AttackDecay(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}
inline double Adsr(double t, double a, double d, double s, double hold, double r) {
    if (t < 0) return 0;
    if (t < a) return t / a;
    if (t < a + d) return 1.0 - (1.0 - s) * (t - a) / d;
    if (t < a + d + hold) return s;
    const double tr = t - a - d - hold;
    return tr < r ? s * (1.0 - tr / r) : 0.0;
}

struct ToneParams {
    Wave wave = Wave::Sine;
    double startHz = 440, endHz = 440;  // exponential sweep over `sweepTime`
    double sweepTime = 0;               // 0: no sweep
    double gain = 1;
    double start = 0;     // seconds into the buffer
    double length = 0.2;  // voice length in seconds
    double attack = 0.004;
    double tau = 0.08;                       // decay time constant after the attack
    double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
};

// Adds an enveloped, optionally swept tone. When `wrap` is set the tail wraps round to the start
// of the buffer (seamless loops).
inline void Tone(Buffer& buf, const ToneParams& s, bool wrap = false) {
    const size_t n0 = Samples(s.start), n = Samples(s.length);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double hz = s.startHz;
        if (s.sweepTime > 0) {
            const double k = t < s.sweepTime ? t / s.sweepTime : 1.0;
            hz = s.startHz * std::pow(s.endHz / s.startHz, k);
        }
        if (s.vibratoDepth > 0)
            hz *= std::pow(2.0, s.vibratoDepth * std::sin(2 * kPi * s.vibratoHz * t) / 12.0);
        phase += hz / kSampleRate;
        phase -= std::floor(phase);
        // A short release at the voice's end avoids a click when it is cut.
        const double rel = std::min(1.0, static_cast<double>(n - i) / Samples(0.004));
        const double v = Osc(s.wave, phase) * AttackDecay(t, s.attack, s.tau) * rel * s.gain;
        size_t idx = n0 + i;
        if (idx >= buf.size()) {
            if (!wrap || buf.empty()) break;
            idx %= buf.size();
        }
        buf[idx] += static_cast<float>(v);
    }
}

// Loudness ----------------------------------------------------------------------------------
inline double Peak(const Buffer& b) {
    double p = 0;
    for (float x : b) p = std::max(p, static_cast<double>(std::fabs(x)));
    return p;
}

// The loudest RMS over 50 ms windows: what the ear takes as a short sound's loudness, and not
// diluted by a long quiet tail the way a whole-clip RMS would be.
inline double WindowRms(const Buffer& b, double window = 0.05) {
    const size_t w = std::max<size_t>(1, Samples(window));
    if (b.size() <= w) {
        double s = 0;
        for (float x : b) s += double(x) * x;
        return b.empty() ? 0 : std::sqrt(s / b.size());
    }
    double sum = 0, best = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        sum += double(b[i]) * b[i];
        if (i >= w) sum -= double(b[i - w]) * b[i - w];
        if (i + 1 >= w) best = std::max(best, sum / w);
    }
    return std::sqrt(std::max(0.0, best));
}

// Scales to the RMS target; peaks above the ceiling are bent down with a soft knee so the
// loudness stays on target without clipping.
inline void Normalize(Buffer& b, double targetRmsDb, double ceilingDb = -1.0) {
    const double rms = WindowRms(b);
    if (rms <= 0) return;
    const double g = DbToGain(targetRmsDb) / rms;
    const double ceiling = DbToGain(ceilingDb);
    const double knee = ceiling * 0.7;
    for (float& x : b) {
        double v = x * g;
        const double a = std::fabs(v);
        if (a > knee) {
            const double over = (a - knee) / (ceiling - knee);
            v = std::copysign(knee + (ceiling - knee) * std::tanh(over), v);
        }
        x = static_cast<float>(v);
    }
}

// Short fades at both ends so no clip starts or stops with a click.
inline void FadeEnds(Buffer& b, double in = 0.002, double out = 0.01) {
    const size_t ni = std::min(b.size(), Samples(in)), no = std::min(b.size(), Samples(out));
    for (size_t i = 0; i < ni; ++i) b[i] *= static_cast<float>(i) / ni;
    for (size_t i = 0; i < no; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / no;
}

// Writes 16-bit PCM mono. Returns false with `error` set when the file cannot be written.
bool WriteWav(const std::string& file, const Buffer& b, std::string& error);

}  // namespace soundgen
