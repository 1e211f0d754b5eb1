// Engine: the frame loop and the order of one frame.
//
//   BeginFrame   subsystems' OnFrameBegin (input clears edges), then the platform's event pump
//   input        subsystems' OnInput (injected input applied)
//   fixed steps  EachPhysicsStep, subsystems' OnFixedStep (physics step, contacts), routines
//                waiting for the physics step; at most Time::MaxFixedStepsPerFrame() per frame
//   each frame   behaviours' EachFrame
//   routines     frame, time and condition waits
//   animate      subsystems' OnAnimate (tweens, animators)
//   late frame   behaviours' EachLateFrame
//   cameras      subsystems' OnCameraUpdate (virtual cameras)
//   UI, render   subsystems' OnUi, OnRender
//   end          deferred destruction, pending scene loads
// AtFirstFrame runs before the fixed steps and again before EachFrame for behaviours enabled since.
// Within each of those steps the subsystems run in the order of their SubsystemPhase.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/CachedCast.h"
#include "engine/core/Component.h"

namespace engine {

// The place of a subsystem in every step of the frame: a lower phase runs first (and shuts down
// last). Subsystems of one phase run in the order they were installed.
enum class SubsystemPhase : uint8_t {
    Input,      // edges cleared, injected input applied: ready before anything looks
    Physics,    // the world step and its contacts, before other fixed-step work
    Cameras,    // virtual cameras
    Animation,  // animators and clips
    Tweens,     // tweens (after the animators they may drive)
    Ui,         // layout, pointer routing, draw submission
    Render,     // particles and the frame itself
    Audio,      // playback clocks, after the game's own end-of-frame work
};

class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual const char* Name() const = 0;
    virtual void OnFrameBegin() {}
    virtual void OnInput() {}
    virtual void OnFixedStep(float dt) { (void)dt; }
    virtual void OnAnimate(float dt) { (void)dt; }
    virtual void OnCameraUpdate() {}
    virtual void OnUi() {}
    virtual void OnRender() {}
    virtual void OnFrameEnd() {}
    virtual void OnShutdown() {}
};

// Where the last frame's time went, in seconds of the wall clock (the developers' overlay).
struct FrameTimings {
    double input = 0;       // frame begin, the platform's events, injected input
    double physics = 0;     // the fixed steps: physics-step hooks, the world step, contacts
    double gameplay = 0;    // starts, each-frame hooks, routines, late hooks, cameras
    double animation = 0;   // tweens and animators
    double ui = 0;          // layout, pointer routing, draw submission
    double render = 0;      // the frame drawn
    double end = 0;         // end-of-frame work: audio, destruction, scene loads
    double total = 0;       // the whole Tick
    long allocations = -1;  // heap allocations made during the Tick; -1: not counted in this build
};

struct EngineOptions {
    bool headless = true;
    double fixedFrameTime = 1.0 / 60.0;  // frame time in deterministic runs
    bool deterministic = true;           // fixed frame time and deterministic real time
    uint64_t seed = 1;
};

class Engine {
  public:
    static Engine& Instance();
    void Initialize(const EngineOptions& options);
    bool IsInitialized() const { return _initialized; }
    const EngineOptions& Options() const { return _options; }

    // One whole frame. `frameTime` < 0 uses the fixed frame time (deterministic) or the clock.
    void Tick(double frameTime = -1);
    // The frame time the last (or current) Tick used, before scaling: what a recording keeps so a
    // replay can force the same frame times.
    double LastFrameTime() const { return _lastFrameTime; }
    bool InFrame() const { return _inFrame; }
    // Platform event pump run after OnFrameBegin (the app polls SDL there).
    void SetEventPump(std::function<void()> pump) { _pump = std::move(pump); }

    // Installs a subsystem at its phase; installing it again moves it there. Installing or
    // uninstalling from inside a subsystem hook takes effect when that step of the frame ends.
    void Install(Subsystem& s, SubsystemPhase phase);
    void Uninstall(Subsystem& s);
    template <class T>
    T* GetSubsystem() const {
        for (const Slot& slot : _subsystems)
            if (auto* t = CachedCast<T>(slot.system)) return t;
        for (const Slot& slot : _pending)
            if (auto* t = CachedCast<T>(slot.system)) return t;
        return nullptr;
    }
    // The installed subsystems in frame order (tests and tools).
    std::vector<Subsystem*> Subsystems() const;
    // Destroys every scene and object, stops routines, shuts subsystems down.
    void Shutdown();

    // Deferred destruction queue (Object::Destroy).
    void QueueDestroy(Object* obj, float delay);
    void FlushDestroyQueue();

    // Counters for tests and benchmarks.
    size_t UpdateListSize() const;
    const FrameTimings& LastFrameTimings() const { return _timings; }
    // The executable's count of heap allocations so far, when it links a counting allocator.
    void SetAllocationCounter(long (*count)()) { _allocations = count; }

  private:
    friend class Lifecycle;
    struct Slot {
        Subsystem* system;  // null: uninstalled during a walk, dropped when it ends
        SubsystemPhase phase;
    };
    void RunFixedSteps();
    void RunStarts();
    // Calls f on every subsystem in phase order, without copying the list.
    template <class F>
    void EachSubsystem(F&& f);
    void Place(Slot slot);
    void ApplyPending();
    EngineOptions _options;
    bool _initialized = false;
    bool _inFrame = false;
    std::function<void()> _pump;
    std::vector<Slot> _subsystems;  // sorted by phase, then by installation
    std::vector<Slot> _pending;     // installed during a walk
    int _walking = 0;
    bool _dropped = false;  // a slot was nulled during a walk
    struct PendingDestroy {
        ObjectId id;
        double time;
    };
    std::vector<PendingDestroy> _destroyQueue;
    std::vector<PendingDestroy> _delayedDestroy;
    double _lastClock = -1;
    FrameTimings _timings;
    long (*_allocations)() = nullptr;
    double _lastFrameTime = 0;
};

}  // namespace engine

// Internal to the engine core; included here only until the prefab builder includes it itself.
#include "engine/core/Lifecycle.h"  // IWYU pragma: keep
