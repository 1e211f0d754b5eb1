// Time of the running game: frame time, fixed step, time scale, scaled and real time.
// Headless runs advance by a fixed frame time so a run is repeatable bit for bit.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Time {
  public:
    static float DeltaTime() { return s.inFixed ? s.fixedDelta : s.delta; }  // scaled
    static float UnscaledDeltaTime() { return s.unscaledDelta; }
    static float FixedDeltaTime() { return s.fixedDelta; }
    static void SetFixedDeltaTime(float dt) { s.fixedDelta = dt > 0.0001f ? dt : 0.0001f; }
    static float TimeScale() { return s.timeScale; }
    static void SetTimeScale(float scale) { s.timeScale = scale < 0 ? 0 : scale; }
    static double TimeSinceStart() { return s.inFixed ? s.fixedTime : s.time; }  // scaled
    static double FrameTime() { return s.time; }  // scaled, the frame's own (inside a physics step too)
    static double FixedTime() { return s.fixedTime; }
    static double UnscaledTime() { return s.unscaledTime; }
    // Wall-clock seconds since start; the same as UnscaledTime in headless runs.
    static double RealtimeSinceStartup();
    static int64_t FrameCount() { return s.frameCount; }
    static bool InFixedTimeStep() { return s.inFixed; }
    static float MaximumDeltaTime() { return s.maxDelta; }
    static void SetMaximumDeltaTime(float v) { s.maxDelta = v; }
    static int MaxFixedStepsPerFrame() { return s.maxFixedSteps; }
    // Scaled time since the last fixed step (below FixedDeltaTime): how far drawing is between steps.
    static double FixedStepRemainder() { return s.fixedAccumulator; }
    static void SetMaxFixedStepsPerFrame(int n) { s.maxFixedSteps = n < 1 ? 1 : n; }

    // A replaceable clock (seconds, monotonic) for windowed runs and tests.
    static void SetClock(std::function<double()> clock);
    static void ResetForTests();

  private:
    friend class Engine;
    struct State {
        float delta = 0, unscaledDelta = 0, fixedDelta = 0.02f, timeScale = 1, maxDelta = 1.0f / 3.0f;
        double time = 0, unscaledTime = 0, fixedTime = 0, fixedAccumulator = 0;
        int64_t frameCount = 0;
        bool inFixed = false;
        int maxFixedSteps = 4;
        bool deterministic = true;
        std::function<double()> clock;
        double clockStart = 0;
    };
    static State s;
};

// Seeded random source of the game. The same seed gives the same sequence on every run.
class Random {
  public:
    static void InitState(uint64_t seed);
    static uint64_t Seed();
    // Restarts the sequence at one of the run's numbered streams (the seed given to InitState mixed
    // with `stream`): a part of the game that starts a stream draws the same numbers whatever was
    // drawn before it.
    static void UseStream(uint64_t stream);
    static float Value();  // [0, 1]
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static uint32_t NextU32();
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();
    static Vector2 InsideUnitCircle();
    static Quaternion RotationUniform();
};

}  // namespace engine
