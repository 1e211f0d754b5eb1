/*
 * Simulates particles on the CPU and writes them out as camera-facing quads. Enabled systems sit
 * in a shared registry, which AllSystems exposes. Simulate ages and moves the existing particles
 * first, then walks the emission clock, where rate and bursts both go through Emit and its
 * capacity limit. Local bounds are rebuilt during that pass, and WorldBounds and Collect read the
 * result. Random draws come from a per-system generator whose state must stay nonzero.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {
std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> r;
    return r;
}
uint32_t NextAutoSeed() {
    static uint32_t counter = 0;
    // The multiplier is odd, so seeds do not repeat until the 32-bit counter wraps; the zero that
    // appears at the wrap is replaced by 1.
    uint32_t s = 0x9E3779B9u * ++counter;
    return s ? s : 1;
}
constexpr float kGravity = 9.81f;
}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // Also done on disable; erasing an absent pointer does nothing, and repeating it here leaves
    // no dangling entry in the registry.
    std::erase(Registry(), this);
}

const std::vector<ParticleSystem*>& ParticleSystem::AllSystems() {
    return Registry();
}

void ParticleSystem::WhenCreated() {
    _rng = _randomSeed != 0 ? static_cast<uint32_t>(_randomSeed) : NextAutoSeed();
    // A nonzero 64-bit seed can still truncate to zero, as 4294967296 does, and xorshift would
    // then return zero forever.
    if (_rng == 0) _rng = 1;
}

void ParticleSystem::WhenEnabled() {
    Renderer::WhenEnabled();
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
    if (_playWhenEnabled && !_playing) Play();
}

void ParticleSystem::WhenDisabled() {
    Renderer::WhenDisabled();
    std::erase(Registry(), this);
}

float ParticleSystem::RandomValue() {
    // xorshift32: each system has its own stream, so effects never shift the game's random numbers.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(_rng >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() {
    // Resuming a playing system keeps its clock and delay. If it was paused while stopped, a new
    // cycle starts below.
    if (_paused) {
        _paused = false;
        if (_playing) return;
    }
    if (_playing && _emitting) return;
    _playing = true;
    _emitting = true;
    _played = true;
    _time = 0;
    _delayLeft = std::max(0.0f, _startDelay);
}

void ParticleSystem::Stop(StopBehavior behavior) {
    // _played stays set, so Simulate can still detect the finish once the remaining particles have
    // died.
    _playing = false;
    _emitting = false;
    _paused = false;
    if (behavior == StopBehavior::StopEmittingAndClear) _particles.clear();
}

void ParticleSystem::Emit(int count) {
    // No more than fit: a burst count of billions must not spin here.
    const auto room =
        static_cast<int64_t>(std::max(0, _maxParticles)) - static_cast<int64_t>(_particles.size());
    // Negative counts, and negative room after the maximum was lowered below the live count, both
    // become zero.
    count = static_cast<int>(std::clamp<int64_t>(count, 0, std::max<int64_t>(0, room)));
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::GrowBounds(const Particle& p) {
    // A square's corner lies about 0.707 of its side from the centre, so 0.75 covers it. Size
    // changes linearly over life, so the larger of its two ends bounds it.
    float r = p.size * std::max(1.0f, _endSizeMultiplier) * 0.75f;
    Vector3 mn = p.position - Vector3(r), mx = p.position + Vector3(r);
    // Negative extents mark an empty box; the first particle replaces it, so the origin is not
    // pulled into the bounds.
    if (_localBounds.extents.x < 0) {
        _localBounds = {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
    } else {
        _localBounds.Encapsulate(mn);
        _localBounds.Encapsulate(mx);
    }
}

void ParticleSystem::EmitOne() {
    if (_particles.size() >= static_cast<size_t>(std::max(0, _maxParticles))) return;
    Vector3 pos(0), dir(0, 0, 1);
    switch (_shape) {
        case ShapeType::Point:
            break;
        case ShapeType::Sphere: {
            // Uniform height plus uniform angle spreads directions evenly over the sphere, without
            // crowding at the poles.
            float z = RandomValue() * 2 - 1;
            float a = RandomValue() * 2 * Mathf::PI;
            float r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {r * std::cos(a), r * std::sin(a), z};
            // The cube root gives even density by volume: a draw of 0.125 lands at half the
            // radius.
            pos = dir * (_shapeRadius * std::cbrt(RandomValue()));
            break;
        }
        case ShapeType::Cone: {
            float a = RandomValue() * 2 * Mathf::PI;
            // The square root gives even density by area: a draw of 0.25 lands halfway out.
            float d = std::sqrt(RandomValue());
            Vector2 disc(std::cos(a) * d, std::sin(a) * d);
            pos = Vector3(disc * _shapeRadius, 0);
            // The tangent grows without bound near 90 degrees, hence the clamp. Direction reuses
            // the disc position, so centre particles fly straight and rim particles tilt by the
            // full angle.
            float spread = std::tan(Mathf::Clamp(_shapeAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
            dir = Vec::Normalized(Vector3(disc * spread, 1));
            break;
        }
        case ShapeType::Box:
            pos = (Vector3(RandomValue(), RandomValue(), RandomValue()) - 0.5f) * _shapeBox;
            break;
    }
    Particle p;
    float speed = RandomRange(_startSpeed);
    // The positive minimum keeps the age / lifetime division in Collect valid.
    p.lifetime = std::max(0.001f, RandomRange(_startLifetime));
    p.size = std::max(0.0f, RandomRange(_startSize));
    p.color = Color::Lerp(_startColor, _startColor2, RandomValue());
    if (_simulationSpace == SimulationSpace::World) {
        const Transform* t = GetTransform();
        p.position = t->TransformPoint(pos);
        // Only rotation is applied, so the object's scale does not change particle speed.
        p.velocity = t->Rotation() * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    _particles.push_back(p);
    GrowBounds(p);
}

void ParticleSystem::RunBursts(float from, float to) {
    for (const Burst& b : _bursts) {
        int cycles = std::clamp(b.cycles, 1, kMaxBurstCycles);
        for (int c = 0; c < cycles; ++c) {
            float t = b.time + static_cast<float>(c) * std::max(0.0f, b.interval);
            // The half-open range fires a burst on a step boundary once: with steps 0 to 0.5 and
            // 0.5 to 1, a burst at 0.5 belongs to the second.
            if (t >= from && t < to) Emit(b.count);
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (_paused || dt <= 0) return;
    // Age and move what exists.
    Vector3 gravity(0, -kGravity * _gravityModifier, 0);
    if (_simulationSpace == SimulationSpace::Local && _gravityModifier != 0)
        gravity = glm::inverse(GetTransform()->Rotation()) * gravity;  // gravity stays world-down
    // Clamped so strong drag stops a particle instead of reversing it: drag 5 with dt 0.25 would
    // give -0.25.
    float dragFactor = std::max(0.0f, 1.0f - _drag * dt);
    // Survivors are compacted in place in their original order; w never passes i, so no unread
    // particle is overwritten.
    size_t w = 0;
    _localBounds = {Vector3(0), Vector3(-1)};
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * dragFactor;
        p.position += p.velocity * dt;
        _particles[w++] = p;
        GrowBounds(p);
    }
    _particles.resize(w);

    // Emission follows the aging loop, so new particles keep age zero and their spawn position
    // until the next call.
    if (_emitting) {
        float step = dt;
        if (_delayLeft > 0) {
            // The delay uses up part of the step: with 0.5 s left and a step of 0.75 s, emission
            // gets 0.25 s.
            float used = std::min(_delayLeft, step);
            _delayLeft -= used;
            step -= used;
        }
        float duration = std::max(0.01f, _duration);
        // Each pass runs to the end of the cycle at most; a huge step cannot spin forever.
        for (int pass = 0; step > 0 && _emitting && pass < 64; ++pass) {
            float t0 = _time;
            float t1 = std::min(duration, t0 + step);
            if (t1 <= t0 && t0 < duration) break;  // a rest too small to move the clock
            // Counted from the start of the cycle, so rounding of many small steps adds up to
            // exactly rate x time (20 per second for 2 s is 40, not 39).
            auto due = [this](float t) { return std::floor(static_cast<double>(_rateOverTime) * t + 1e-3); };
            // Subtracting whole totals carries fractions forward: at rate 10, going from 0.25 s to
            // 0.5 s emits 5 - 2 = 3.
            Emit(static_cast<int>(due(t1) - due(t0)));
            // The end of the range is exclusive, so the last pass extends it slightly; with a
            // duration of 5, a burst at exactly 5 s still fires.
            RunBursts(t0, t1 >= duration ? duration + 1e-6f : t1);
            step -= t1 - t0;
            _time = t1;
            if (_time >= duration) {
                if (_looping) {
                    _time = 0;
                } else {
                    _emitting = false;
                }
            }
        }
    }
    if (_playing && !_emitting && _particles.empty()) _playing = false;
    // Finished: played, no longer emitting (cycle over or stopped) and the last particle gone.
    if (_played && !_emitting && _particles.empty()) {
        // Cleared first so one Play finishes once. Particles from a bare Emit never set the flag
        // and so do not trigger destruction.
        _played = false;
        if (_destroyWhenFinished && GetSceneObject()) Object::Destroy(GetSceneObject());
    }
}

// Keys must be in ascending time order. Times outside their range take the nearest end key;
// between keys at 0.2 and 0.6, t = 0.3 blends by 0.25.
Color ParticleSystem::ColorAt(float t) const {
    if (_colorOverLifetime.empty()) return Color::White();
    const auto& k = _colorOverLifetime;
    if (t <= k.front().time) return k.front().color;
    for (size_t i = 1; i < k.size(); ++i) {
        if (t <= k[i].time) {
            float span = k[i].time - k[i - 1].time;
            return Color::Lerp(k[i - 1].color, k[i].color, span > 1e-6f ? (t - k[i - 1].time) / span : 1.0f);
        }
    }
    return k.back().color;
}

Bounds ParticleSystem::WorldBounds() const {
    if (_particles.empty() || _localBounds.extents.x < 0) return {Vector3(0), Vector3(-1)};
    if (_simulationSpace == SimulationSpace::World) return _localBounds;
    return TransformBounds(_localBounds, GetTransform()->LocalToWorldMatrix());
}

void ParticleSystem::Collect(RenderQueue& queue) {
    if (_particles.empty()) return;
    const Material* mat = DrawMaterial(0, internal::BuiltinAssets::DefaultParticleMaterial());
    bool local = _simulationSpace == SimulationSpace::Local;
    const Matrix4x4& m = GetTransform()->LocalToWorldMatrix();
    // One depth serves the whole system, so its particles are sorted against other draws as a
    // unit.
    float depth = queue.DepthOf(WorldBounds().center);
    DynamicVertex* v =
        queue.AddDynamic(mat, static_cast<uint32_t>(_particles.size() * 6), depth, SortingOrder());
    // Halved axes make a particle's size the full edge length of its quad.
    Vector3 right = queue.right * 0.5f, up = queue.up * 0.5f;
    bool keys = !_colorOverLifetime.empty();
    for (const Particle& p : _particles) {
        float t = p.age / p.lifetime;
        // Just the centre is transformed, so object scale spreads local particles apart without
        // enlarging their quads.
        Vector3 c = local ? Vector3(m * Vector4(p.position, 1)) : p.position;
        // With an end multiplier of 3, a particle halfway through its life is drawn at twice its
        // size.
        float s = p.size * (1 + (_endSizeMultiplier - 1) * t);
        Color col = keys ? p.color * ColorAt(t) : p.color;
        Vector3 r = right * s, u = up * s;
        Vector3 a = c - r - u, b = c + r - u, cc = c + r + u, d = c - r + u;
        // Two triangles share the a-cc diagonal, both clockwise as seen by the camera. Six
        // vertices per particle match the count reserved from the queue.
        v[0] = {a, {0, 0}, col};
        v[1] = {d, {0, 1}, col};
        v[2] = {cc, {1, 1}, col};
        v[3] = {a, {0, 0}, col};
        v[4] = {cc, {1, 1}, col};
        v[5] = {b, {1, 0}, col};
        v += 6;
    }
}

}  // namespace engine
