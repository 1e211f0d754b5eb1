// ParticleSystem: CPU-simulated billboard particles (simulated in headless runs too).
//
// Index
//   ParticleSystem::Burst           `count` particles at `time` seconds into each cycle
//   ParticleSystem::ColorKey        colour-over-lifetime key (multiplies the start colour)
//   emission                        `_rateOverTime` per second while playing, plus bursts
//   start values                    lifetime, speed and size (random between min and max), colour
//                                   (random between `_startColor` and `_startColor2`)
//   over lifetime                   colour keys, size multiplier at the end, gravity
//   SimulationSpace                 Local (particles move with the object) or World
//   ShapeType                       Point, Sphere (random direction), Cone (around +Z), Box
//   Play / Stop / Clear / Emit / Simulate / IsPlaying / IsAlive / ParticleCount
//   _destroyWhenFinished            once a played system has finished (not looping, cycle over, last
//                                   particle gone) its object is destroyed: one-shot effects such as
//                                   blood and hit sparks do not pile up in the scene
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class ParticleSystem : public Renderer {
  public:
    enum class SimulationSpace { Local, World };
    enum class ShapeType { Point, Sphere, Cone, Box };
    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    static constexpr int kMaxBurstCycles = 1000;  // repeats of one burst within a cycle
    struct Burst : Reflectable {
        SS_CLASS(Burst, Reflectable)
        SS_FIELDS(time, count, cycles, interval)
        float time = 0;  // seconds into the cycle
        int count = 10;
        int cycles = 1;  // repeats within one cycle of the system
        float interval = 0.01f;
    };
    struct ColorKey : Reflectable {
        SS_CLASS(ColorKey, Reflectable)
        SS_FIELDS(time, color)
        float time = 0;  // 0..1 of the particle's life
        Color color = Color::White();
    };
    struct Particle {
        Vector3 position{0};
        Vector3 velocity{0};
        Color color = Color::White();
        float size = 1;
        float age = 0;
        float lifetime = 1;
        float rotation = 0;
    };

    SS_CLASS(ParticleSystem, Renderer)
    SS_FIELDS(_duration, _looping, _playWhenEnabled, _startDelay, _startLifetime, _startSpeed, _startSize,
              _startColor, _startColor2, _gravityModifier, _simulationSpace, _maxParticles, _rateOverTime,
              _bursts, _shape, _shapeRadius, _shapeAngle, _shapeBox, _colorOverLifetime, _endSizeMultiplier,
              _drag, _randomSeed, _destroyWhenFinished)

    ParticleSystem();
    ~ParticleSystem() override;

    void Play();
    void Stop(StopBehavior behavior = StopBehavior::StopEmitting);
    void Pause() { _paused = true; }
    void Clear() { _particles.clear(); }
    // Emits `count` particles now (also when not playing).
    void Emit(int count);
    // Advances the simulation by dt seconds (the render system calls it every frame with scaled time).
    void Simulate(float dt);

    // Playing: started and not stopped; a system that does not loop stays playing until its cycle
    // has ended and its last particle has died.
    bool IsPlaying() const { return _playing && !_paused; }
    bool IsEmitting() const { return _emitting && !_paused; }
    bool IsPaused() const { return _paused; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return _emitting || !_particles.empty(); }
    size_t ParticleCount() const { return _particles.size(); }
    const std::vector<Particle>& Particles() const { return _particles; }
    float Time() const { return _time; }

    // Editor values.
    float Duration() const { return _duration; }
    void SetDuration(float d) { _duration = d > 0.01f ? d : 0.01f; }
    bool Looping() const { return _looping; }
    void SetLooping(bool on) { _looping = on; }
    void SetPlayWhenEnabled(bool on) { _playWhenEnabled = on; }
    bool DestroyWhenFinished() const { return _destroyWhenFinished; }
    void SetDestroyWhenFinished(bool on) { _destroyWhenFinished = on; }
    void SetStartDelay(float d) { _startDelay = d; }
    void SetStartLifetime(float min, float max) { _startLifetime = {min, max}; }
    void SetStartSpeed(float min, float max) { _startSpeed = {min, max}; }
    void SetStartSize(float min, float max) { _startSize = {min, max}; }
    void SetStartColor(Color c) { _startColor = _startColor2 = c; }
    void SetStartColor(Color a, Color b) {
        _startColor = a;
        _startColor2 = b;
    }
    void SetGravityModifier(float g) { _gravityModifier = g; }
    SimulationSpace GetSimulationSpace() const { return _simulationSpace; }
    void SetSimulationSpace(SimulationSpace s) { _simulationSpace = s; }
    void SetMaxParticles(int n) { _maxParticles = n < 0 ? 0 : n; }
    int MaxParticles() const { return _maxParticles; }
    void SetRateOverTime(float r) { _rateOverTime = r < 0 ? 0 : r; }
    void SetBursts(std::vector<Burst> bursts) { _bursts = std::move(bursts); }
    void SetShape(ShapeType s, float radius = 1, float angleDegrees = 25) {
        _shape = s;
        _shapeRadius = radius;
        _shapeAngle = angleDegrees;
    }
    void SetColorOverLifetime(std::vector<ColorKey> keys) { _colorOverLifetime = std::move(keys); }
    void SetEndSizeMultiplier(float m) { _endSizeMultiplier = m; }
    void SetRandomSeed(uint32_t seed) {
        _randomSeed = static_cast<int64_t>(seed);
        _rng = seed ? seed : 1;
    }

    // The colour multiplier of the colour-over-lifetime keys at t (0..1).
    Color ColorAt(float t) const;

    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;

    static const std::vector<ParticleSystem*>& AllSystems();

  private:
    float RandomValue();
    float RandomRange(Vector2 range) { return range.x + (range.y - range.x) * RandomValue(); }
    void EmitOne();
    void RunBursts(float from, float to);
    void GrowBounds(const Particle& p);

    float _duration = 5;
    bool _looping = true;
    bool _playWhenEnabled = true;
    float _startDelay = 0;
    Vector2 _startLifetime{5, 5};
    Vector2 _startSpeed{5, 5};
    Vector2 _startSize{1, 1};
    Color _startColor = Color::White();
    Color _startColor2 = Color::White();
    float _gravityModifier = 0;
    SimulationSpace _simulationSpace = SimulationSpace::Local;
    int _maxParticles = 1000;
    float _rateOverTime = 10;
    std::vector<Burst> _bursts;
    ShapeType _shape = ShapeType::Cone;
    float _shapeRadius = 1;
    float _shapeAngle = 25;
    Vector3 _shapeBox{1, 1, 1};
    std::vector<ColorKey> _colorOverLifetime;
    float _endSizeMultiplier = 1;
    float _drag = 0;
    int64_t _randomSeed = 0;  // 0: a seed of its own per system, in creation order
    bool _destroyWhenFinished = false;

    std::vector<Particle> _particles;
    bool _playing = false;
    bool _paused = false;
    bool _emitting = false;
    bool _played = false;                          // played since it last finished
    Bounds _localBounds{Vector3(0), Vector3(-1)};  // of the particles, in simulation space
    float _time = 0;                               // within the current cycle
    float _delayLeft = 0;
    uint32_t _rng = 1;
    int _systemIndex = -1;
};

}  // namespace engine

SS_ENUM_NAMES(engine::ParticleSystem::SimulationSpace, Local, World)
SS_ENUM_NAMES(engine::ParticleSystem::ShapeType, Point, Sphere, Cone, Box)
