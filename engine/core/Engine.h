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
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual const char* Name() const = 0;
    virtual int Order() const { return 0; }  // lower runs first within a phase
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
    bool InFrame() const { return _inFrame; }
    // Platform event pump run after OnFrameBegin (the app polls SDL there).
    void SetEventPump(std::function<void()> pump) { _pump = std::move(pump); }

    void AddSubsystem(Subsystem* s);
    void RemoveSubsystem(Subsystem* s);
    template <class T>
    T* GetSubsystem() const {
        for (Subsystem* s : _subsystems)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }
    // Destroys every scene and object, stops routines, shuts subsystems down.
    void Shutdown();

    // Deferred destruction queue (Object::Destroy).
    void QueueDestroy(Object* obj, float delay);
    void FlushDestroyQueue();

    // Counters for tests and benchmarks.
    size_t UpdateListSize() const;

  private:
    friend class Lifecycle;
    void RunFixedSteps();
    void RunStarts();
    EngineOptions _options;
    bool _initialized = false;
    bool _inFrame = false;
    std::function<void()> _pump;
    std::vector<Subsystem*> _subsystems;
    struct PendingDestroy {
        ObjectId id;
        double time;
    };
    std::vector<PendingDestroy> _destroyQueue;
    std::vector<PendingDestroy> _delayedDestroy;
    double _lastClock = -1;
};

// Bookkeeping of behaviour hooks (internal to the engine core).
class Lifecycle {
  public:
    static void Activate(SceneObject* root);    // object became active in hierarchy
    static void Deactivate(SceneObject* root);  // object is no longer active in hierarchy
    static void EnableComponent(Component* c);  // awake if needed, enable, schedule
    static void DisableComponent(Component* c);
    static void RunStartQueue();
    static void RunUpdate();
    static void RunLateUpdate();
    static void RunFixedUpdate();
    static void Clear();
    static size_t UpdateCount();

  private:
    static void Schedule(Behaviour* mb);
    static void Unschedule(Behaviour* mb);
};

}  // namespace engine
