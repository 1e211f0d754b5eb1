// The game's sounds. Every recipe is deterministic (seeded noise), so a build always writes the
// same bytes. Effects are short and bright; the hum and the music are seamless loops.
#include "tools/soundgen/Sounds.h"

#include <array>

namespace soundgen {
namespace {

Buffer Make(double seconds) {
    return Buffer(Samples(seconds), 0.0f);
}

// Adds a burst of filtered noise. lowCut/highCut in Hz (0 = no filter on that side).
void NoiseBurst(Buffer& b, uint64_t seed, double start, double length, double gain, double attack, double tau,
                double lowCut, double highCut) {
    Noise noise(seed);
    OnePole hp(lowCut > 0 ? lowCut : 1), lp(highCut > 0 ? highCut : 20000);
    const size_t n0 = Samples(start), n = Samples(length);
    for (size_t i = 0; i < n && n0 + i < b.size(); ++i) {
        const double t = double(i) / kSampleRate;
        float x = noise.Next();
        if (lowCut > 0) x = hp.HighPass(x);
        if (highCut > 0) x = lp.LowPass(x);
        b[n0 + i] += static_cast<float>(x * gain * AttackDecay(t, attack, tau));
    }
}

Buffer Click() {
    Buffer b = Make(0.07);
    Tone(b, {.wave = Wave::Sine,
             .startHz = 1900,
             .endHz = 1250,
             .sweepTime = 0.02,
             .gain = 0.8,
             .length = 0.07,
             .attack = 0.0008,
             .tau = 0.014});
    Tone(b, {.wave = Wave::Sine,
             .startHz = 3800,
             .endHz = 2500,
             .sweepTime = 0.02,
             .gain = 0.2,
             .length = 0.04,
             .attack = 0.0005,
             .tau = 0.006});
    NoiseBurst(b, 11, 0, 0.02, 0.25, 0.0005, 0.003, 2500, 0);
    return b;
}

// Bell-like voice: a triangle with a quiet octave and twelfth on top.
void Bell(Buffer& b, double start, double note, double length, double gain, double tau) {
    const double hz = MidiToHz(note);
    Tone(b, {.wave = Wave::Triangle,
             .startHz = hz,
             .endHz = hz,
             .gain = gain,
             .start = start,
             .length = length,
             .attack = 0.005,
             .tau = tau});
    Tone(b, {.wave = Wave::Sine,
             .startHz = hz * 2,
             .endHz = hz * 2,
             .gain = gain * 0.35,
             .start = start,
             .length = length,
             .attack = 0.003,
             .tau = tau * 0.5});
    Tone(b, {.wave = Wave::Sine,
             .startHz = hz * 3,
             .endHz = hz * 3,
             .gain = gain * 0.12,
             .start = start,
             .length = length,
             .attack = 0.002,
             .tau = tau * 0.3});
}

Buffer Win() {
    Buffer b = Make(1.5);
    const std::array<double, 4> notes = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (size_t i = 0; i < notes.size(); ++i) Bell(b, 0.11 * i, notes[i], 0.6, 0.5, 0.16);
    // The closing chord rings out.
    for (double n : {72.0, 76.0, 79.0, 84.0}) Bell(b, 0.46, n, 1.04, 0.28, 0.45);
    NoiseBurst(b, 21, 0.44, 0.5, 0.05, 0.01, 0.15, 6000, 0);  // sparkle
    return b;
}

Buffer Lose() {
    Buffer b = Make(1.45);
    const std::array<double, 3> notes = {67, 66, 65};  // G4 F#4 F4, then a wobbling E4
    for (size_t i = 0; i < notes.size(); ++i) {
        const double hz = MidiToHz(notes[i]);
        Tone(b, {.wave = Wave::Square,
                 .startHz = hz,
                 .endHz = hz,
                 .gain = 0.35,
                 .start = 0.26 * i,
                 .length = 0.26,
                 .attack = 0.012,
                 .tau = 0.35});
    }
    const double e4 = MidiToHz(64);
    Tone(b, {.wave = Wave::Square,
             .startHz = e4,
             .endHz = e4 * 0.94,
             .sweepTime = 0.65,
             .gain = 0.35,
             .start = 0.78,
             .length = 0.67,
             .attack = 0.015,
             .tau = 0.45,
             .vibratoHz = 5.5,
             .vibratoDepth = 0.35});
    // Soften the square: a gentle low-pass over the whole clip.
    OnePole lp(1800);
    for (float& x : b) x = lp.LowPass(x);
    return b;
}

Buffer EnemyHit(int variant) {
    Buffer b = Make(0.22);
    const double k = variant == 0 ? 1.0 : 1.18;
    Tone(b, {.wave = Wave::Sine,
             .startHz = 190 * k,
             .endHz = 70 * k,
             .sweepTime = 0.09,
             .gain = 0.9,
             .length = 0.22,
             .attack = 0.001,
             .tau = 0.06});
    NoiseBurst(b, 31 + variant, 0, 0.08, 0.55, 0.0008, 0.018, 200, 2600 * k);
    // A bright smack on top so the hit reads even on small speakers.
    Tone(b, {.wave = Wave::Triangle,
             .startHz = 900 * k,
             .endHz = 500 * k,
             .sweepTime = 0.03,
             .gain = 0.25,
             .length = 0.05,
             .attack = 0.0005,
             .tau = 0.012});
    return b;
}

Buffer EnemyDie() {
    Buffer b = Make(0.55);
    Tone(b, {.wave = Wave::Triangle,
             .startHz = 620,
             .endHz = 110,
             .sweepTime = 0.4,
             .gain = 0.7,
             .length = 0.55,
             .attack = 0.004,
             .tau = 0.2,
             .vibratoHz = 18,
             .vibratoDepth = 0.6});
    Tone(b, {.wave = Wave::Sine,
             .startHz = 310,
             .endHz = 55,
             .sweepTime = 0.4,
             .gain = 0.4,
             .length = 0.55,
             .attack = 0.004,
             .tau = 0.2});
    NoiseBurst(b, 41, 0.02, 0.3, 0.18, 0.02, 0.08, 300, 1500);  // a soft poof
    return b;
}

// The player struck: a low, dull thud with a short falling groan, unlike the bright enemy hit.
Buffer PlayerHurt() {
    Buffer b = Make(0.32);
    Tone(b, {.wave = Wave::Sine,
             .startHz = 120,
             .endHz = 45,
             .sweepTime = 0.12,
             .gain = 1.0,
             .length = 0.3,
             .attack = 0.002,
             .tau = 0.09});
    Tone(b, {.wave = Wave::Triangle,
             .startHz = 330,
             .endHz = 180,
             .sweepTime = 0.22,
             .gain = 0.3,
             .length = 0.28,
             .attack = 0.01,
             .tau = 0.08,
             .vibratoHz = 30,
             .vibratoDepth = 0.5});
    NoiseBurst(b, 53, 0, 0.06, 0.45, 0.001, 0.02, 80, 900);
    return b;
}

Buffer Shot() {
    Buffer b = Make(0.28);
    Tone(b, {.wave = Wave::Square,
             .startHz = 1400,
             .endHz = 260,
             .sweepTime = 0.16,
             .gain = 0.4,
             .length = 0.28,
             .attack = 0.001,
             .tau = 0.07});
    Tone(b, {.wave = Wave::Sine,
             .startHz = 700,
             .endHz = 130,
             .sweepTime = 0.16,
             .gain = 0.4,
             .length = 0.28,
             .attack = 0.001,
             .tau = 0.08});
    NoiseBurst(b, 51, 0, 0.12, 0.3, 0.001, 0.03, 1500, 9000);
    return b;
}

// The caster's wind-up: a rising, wavering hum with a glassy shimmer, so a cast is heard coming.
Buffer Cast() {
    Buffer b = Make(0.75);
    Tone(b, {.wave = Wave::Triangle,
             .startHz = 220,
             .endHz = 660,
             .sweepTime = 0.6,
             .gain = 0.45,
             .length = 0.75,
             .attack = 0.12,
             .tau = 0.5,
             .vibratoHz = 9,
             .vibratoDepth = 0.4});
    Tone(b, {.wave = Wave::Sine,
             .startHz = 440,
             .endHz = 1320,
             .sweepTime = 0.6,
             .gain = 0.2,
             .length = 0.7,
             .attack = 0.2,
             .tau = 0.4});
    NoiseBurst(b, 61, 0.35, 0.4, 0.08, 0.1, 0.15, 4000, 0);  // shimmer as it peaks
    return b;
}

Buffer UpgradeSuccessful() {
    Buffer b = Make(0.9);
    // A coin ping and a rising fifth, then a shimmer.
    Bell(b, 0.0, 88, 0.35, 0.45, 0.09);   // E6
    Bell(b, 0.09, 95, 0.81, 0.5, 0.22);   // B6
    Bell(b, 0.09, 83, 0.81, 0.25, 0.25);  // B5 under it
    for (int i = 0; i < 5; ++i) Bell(b, 0.2 + 0.07 * i, 100 + (i % 2) * 3, 0.25, 0.08, 0.05);
    return b;
}

// Seamless loop: every partial completes whole cycles in the loop length, and the noise is
// filtered circularly (two passes, keeping the second) so the end runs into the start.
Buffer Suction() {
    const double len = 2.0;
    Buffer b = Make(len);
    const std::array<std::pair<double, double>, 4> partials = {
        {{110, 0.5}, {220, 0.3}, {165, 0.12}, {440, 0.06}}};
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double wobble = 0.85 + 0.15 * std::sin(2 * kPi * 2.0 * t);  // 4 wobbles per loop
        double v = 0;
        for (auto [hz, g] : partials) v += g * std::sin(2 * kPi * hz * t);
        b[i] = static_cast<float>(v * wobble);
    }
    Noise noise(61);
    Buffer raw(b.size());
    for (float& x : raw) x = noise.Next();
    OnePole hp(500), lp(2200);
    Buffer airy(b.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < raw.size(); ++i) airy[i] = lp.LowPass(hp.HighPass(raw[i]));
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double swirl = 0.6 + 0.4 * std::sin(2 * kPi * 1.5 * t);  // 3 swirls per loop
        b[i] += static_cast<float>(airy[i] * 0.55 * swirl);
    }
    return b;
}

Buffer Capture() {
    Buffer b = Make(0.16);
    Tone(b, {.wave = Wave::Sine,
             .startHz = 380,
             .endHz = 1100,
             .sweepTime = 0.045,
             .gain = 0.85,
             .length = 0.16,
             .attack = 0.001,
             .tau = 0.035});
    Tone(b, {.wave = Wave::Triangle,
             .startHz = 1500,
             .endHz = 1500,
             .gain = 0.2,
             .start = 0.04,
             .length = 0.1,
             .attack = 0.001,
             .tau = 0.02});
    NoiseBurst(b, 71, 0, 0.015, 0.3, 0.0005, 0.004, 1200, 0);
    return b;
}

Buffer Launch() {
    Buffer b = Make(0.38);
    Tone(b, {.wave = Wave::Sine,
             .startHz = 130,
             .endHz = 42,
             .sweepTime = 0.14,
             .gain = 1.0,
             .length = 0.38,
             .attack = 0.001,
             .tau = 0.09});
    NoiseBurst(b, 81, 0, 0.1, 0.6, 0.0008, 0.025, 40, 500);       // the thump's body
    NoiseBurst(b, 82, 0.02, 0.34, 0.22, 0.03, 0.09, 1800, 7000);  // the whoosh of the throw
    return b;
}

// Background music: 100 beats per minute, 8 bars of C - Am - F - G twice, a bouncing bass, off-beat
// keys, a marimba tune on the major pentatonic and a soft shaker. Notes that ring past the end wrap
// round to the start, so the loop has no seam.
Buffer Music() {
    constexpr double beat = 0.6;
    constexpr int bars = 8;
    Buffer b = Make(beat * 4 * bars);
    struct Chord {
        double root;                 // bass root (MIDI)
        std::array<double, 3> keys;  // chord tones for the keys
    };
    const std::array<Chord, 4> prog = {{{48, {64, 67, 72}},    // C
                                        {45, {64, 69, 72}},    // Am
                                        {41, {65, 69, 72}},    // F
                                        {43, {62, 67, 71}}}};  // G
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = prog[bar % 4];
        const double t0 = bar * 4 * beat;
        const std::array<double, 4> bassSteps = {0, 12, 7, 12};  // root, octave, fifth, octave
        for (int q = 0; q < 4; ++q) {
            const double hz = MidiToHz(c.root + bassSteps[q]);
            Tone(b,
                 {.wave = Wave::Triangle,
                  .startHz = hz,
                  .endHz = hz,
                  .gain = 0.42,
                  .start = t0 + q * beat,
                  .length = beat * 0.7,
                  .attack = 0.004,
                  .tau = 0.16},
                 true);
            // Off-beat keys: short and light, they give the bounce.
            for (double k : c.keys) {
                const double kh = MidiToHz(k);
                Tone(b,
                     {.wave = Wave::Sine,
                      .startHz = kh,
                      .endHz = kh,
                      .gain = 0.07,
                      .start = t0 + q * beat + beat / 2,
                      .length = beat * 0.45,
                      .attack = 0.003,
                      .tau = 0.09},
                     true);
                Tone(b,
                     {.wave = Wave::Sine,
                      .startHz = kh * 2,
                      .endHz = kh * 2,
                      .gain = 0.02,
                      .start = t0 + q * beat + beat / 2,
                      .length = beat * 0.3,
                      .attack = 0.002,
                      .tau = 0.04},
                     true);
            }
        }
    }
    struct Note {
        int bar;
        double at;  // beat within the bar
        double note;
    };
    const Note tune[] = {
        {0, 0, 76},   {0, 1, 79}, {0, 1.5, 81}, {0, 2, 79}, {0, 3, 76},   {1, 0, 72}, {1, 1, 76}, {1, 2, 74},
        {1, 2.5, 72}, {1, 3, 69}, {2, 0, 69},   {2, 1, 72}, {2, 1.5, 74}, {2, 2, 77}, {2, 3, 76}, {3, 0, 74},
        {3, 1.5, 79}, {3, 2, 74}, {3, 3, 71},   {4, 0, 76}, {4, 0.5, 79}, {4, 1, 84}, {4, 2, 81}, {4, 3, 79},
        {5, 0, 81},   {5, 1, 79}, {5, 1.5, 76}, {5, 2, 74}, {5, 3, 72},   {6, 0, 77}, {6, 1, 76}, {6, 2, 74},
        {6, 2.5, 72}, {6, 3, 69}, {7, 0, 71},   {7, 1, 74}, {7, 2, 67},   {7, 3, 71},
    };
    for (const Note& n : tune) {
        const double hz = MidiToHz(n.note), at = (n.bar * 4 + n.at) * beat;
        Tone(b,
             {.wave = Wave::Sine,
              .startHz = hz,
              .endHz = hz,
              .gain = 0.3,
              .start = at,
              .length = 0.9,
              .attack = 0.003,
              .tau = 0.22},
             true);
        Tone(b,
             {.wave = Wave::Sine,
              .startHz = hz * 4,
              .endHz = hz * 4,
              .gain = 0.06,
              .start = at,
              .length = 0.1,
              .attack = 0.001,
              .tau = 0.015},
             true);
    }
    // Shaker on every eighth, the off-beats a little stronger; a soft kick on beats 1 and 3.
    for (int e = 0; e < bars * 8; ++e) {
        const double at = e * beat / 2;
        NoiseBurst(b, 900 + e, at, 0.08, e % 2 ? 0.05 : 0.03, 0.004, 0.02, 5000, 0);
        if (e % 4 == 0)
            Tone(b,
                 {.wave = Wave::Sine,
                  .startHz = 95,
                  .endHz = 48,
                  .sweepTime = 0.08,
                  .gain = 0.35,
                  .start = at,
                  .length = 0.25,
                  .attack = 0.002,
                  .tau = 0.07},
                 true);
    }
    return b;
}

}  // namespace

std::vector<SoundDef> AllSounds() {
    return {
        {"Click", false, Click},
        {"Win", false, Win},
        {"Lose", false, Lose},
        {"EnemyHit_1", false, [] { return EnemyHit(0); }},
        {"EnemyHit_2", false, [] { return EnemyHit(1); }},
        {"EnemyDie", false, EnemyDie},
        {"PlayerHurt", false, PlayerHurt},
        {"Shot", false, Shot},
        {"Upgrade_Successful", false, UpgradeSuccessful},
        {"Suction", true, Suction},
        {"Capture", false, Capture},
        {"Launch", false, Launch},
        {"Cast", false, Cast},
        {"Music", true, Music},
    };
}

}  // namespace soundgen
