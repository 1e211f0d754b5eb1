/*
 * Supplies real time from a replaceable clock, and random numbers from one generator shared by all
 * callers. Each draw advances that generator, so an extra draw anywhere shifts every later result
 * until it is seeded again.
 */
#include "engine/core/Time.h"

#include <chrono>
#include <random>

#include "engine/core/Math.h"

namespace engine {

Time::State Time::s;

double Time::RealtimeSinceStartup() {
    // Deterministic runs use the frame-driven time, so results do not depend on the machine's
    // speed.
    if (s.deterministic || !s.clock) return s.unscaledTime;
    return s.clock() - s.clockStart;
}

void Time::SetClock(std::function<double()> clock) {
    s.clock = std::move(clock);
    s.clockStart = s.clock ? s.clock() : 0.0;
}

void Time::ResetForTests() {
    auto clock = s.clock;
    s = State{};
    s.clock = clock;
}

namespace {
struct Rng {
    std::mt19937_64 engine{12345};
    uint64_t seed = 12345;
    uint64_t runSeed = 12345;  // the seed InitState was given, the base of every stream
};
Rng& TheRng() {
    static Rng r;
    return r;
}
}  // namespace

void Random::InitState(uint64_t seed) {
    TheRng().seed = seed;
    TheRng().runSeed = seed;
    TheRng().engine.seed(seed);
}
void Random::UseStream(uint64_t stream) {
    // splitmix64 of the run's seed and the stream number: nearby streams give unrelated sequences.
    uint64_t z = TheRng().runSeed + 0x9E3779B97F4A7C15ull * (stream + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    TheRng().seed = z;
    TheRng().engine.seed(z);
}
uint64_t Random::Seed() {
    return TheRng().seed;
}
uint32_t Random::NextU32() {
    return static_cast<uint32_t>(TheRng().engine() >> 32);
}
// Conversions are written out (not std distributions) so the sequence is the same everywhere.
float Random::Value() {
    // 24 bits fit a float exactly. The largest draw gives 16777215 / 16777215, so 1.0 itself can
    // occur.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}
int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the span of two ints can overflow an int. Range(3, 7) has span 4,
    // so a draw of 10 gives 3 + 10 % 4 = 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(NextU32() % span));
}
float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

// Draws points in the enclosing cube until one lies in the sphere, so the number of draws used
// varies from call to call.
Vector3 Random::InsideUnitSphere() {
    for (;;) {
        Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}
Vector3 Random::OnUnitSphere() {
    for (;;) {
        Vector3 v = InsideUnitSphere();
        float m = glm::length(v);
        // A vector this close to zero has no reliable direction once divided by its length, so
        // another is drawn.
        if (m > 1e-3f) return v / m;
    }
}
Vector2 Random::InsideUnitCircle() {
    for (;;) {
        Vector2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}
Quaternion Random::RotationUniform() {
    return Quat::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

}  // namespace engine
