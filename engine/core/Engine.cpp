#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

Engine& Engine::Instance() {
    static Engine e;
    return e;
}

void Engine::Initialize(const EngineOptions& options) {
    _options = options;
    Time::ResetForTests();
    Time::s.deterministic = options.deterministic;
    if (!Time::s.clock) {
        Time::SetClock([] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        });
    } else {
        Time::s.clockStart = Time::s.clock();
    }
    Random::InitState(options.seed);
    ApplicationEvents::Reset();
    _lastClock = -1;
    _initialized = true;
}

void Engine::AddSubsystem(Subsystem* s) {
    if (std::find(_subsystems.begin(), _subsystems.end(), s) != _subsystems.end()) return;
    _subsystems.push_back(s);
    std::stable_sort(_subsystems.begin(), _subsystems.end(),
                     [](Subsystem* a, Subsystem* b) { return a->Order() < b->Order(); });
}

void Engine::RemoveSubsystem(Subsystem* s) {
    _subsystems.erase(std::remove(_subsystems.begin(), _subsystems.end(), s), _subsystems.end());
}

void Engine::RunStarts() {
    Lifecycle::RunStartQueue();
}

void Engine::RunFixedSteps() {
    auto& t = Time::s;
    t.fixedAccumulator += t.delta;
    int steps = 0;
    const double fixed = t.fixedDelta;
    while (t.fixedAccumulator + 1e-9 >= fixed) {
        if (steps >= t.maxFixedSteps) {
            t.fixedAccumulator = 0;  // drop the backlog rather than spiral
            break;
        }
        t.inFixed = true;
        t.fixedTime += fixed;
        Lifecycle::RunFixedUpdate();
        std::vector<Subsystem*> subs = _subsystems;
        for (Subsystem* s : subs) s->OnFixedStep(static_cast<float>(fixed));
        internal::RoutineScheduler::Instance().RunFixedPhase();
        t.inFixed = false;
        t.fixedAccumulator -= fixed;
        ++steps;
    }
}

void Engine::Tick(double frameTime) {
    if (!_initialized) Initialize(_options);
    auto& t = Time::s;
    double dt;
    if (frameTime >= 0) {
        dt = frameTime;
    } else if (t.deterministic) {
        dt = _options.fixedFrameTime;
    } else {
        double now = t.clock ? t.clock() : 0.0;
        dt = _lastClock < 0 ? _options.fixedFrameTime : now - _lastClock;
        _lastClock = now;
    }
    if (dt < 0) dt = 0;
    t.unscaledDelta = static_cast<float>(dt);
    t.unscaledTime += dt;
    double scaled = std::min(dt, static_cast<double>(t.maxDelta)) * t.timeScale;
    t.delta = static_cast<float>(scaled);
    t.time += scaled;

    _inFrame = true;
    std::vector<Subsystem*> subs = _subsystems;
    for (Subsystem* s : subs) s->OnFrameBegin();
    if (_pump) _pump();
    for (Subsystem* s : subs) s->OnInput();

    RunStarts();
    RunFixedSteps();
    RunStarts();
    Lifecycle::RunUpdate();
    internal::RoutineScheduler::Instance().RunFramePhase();
    subs = _subsystems;
    for (Subsystem* s : subs) s->OnAnimate(t.delta);
    Lifecycle::RunLateUpdate();
    for (Subsystem* s : subs) s->OnCameraUpdate();
    for (Subsystem* s : subs) s->OnUi();
    for (Subsystem* s : subs) s->OnRender();
    for (Subsystem* s : subs) s->OnFrameEnd();
    FlushDestroyQueue();
    SceneLoader::EndOfFrame();
    FlushDestroyQueue();
    t.frameCount++;
    _inFrame = false;
}

void Engine::QueueDestroy(Object* obj, float delay) {
    if (delay > 0)
        _delayedDestroy.push_back({obj->Id(), Time::s.time + delay});
    else
        _destroyQueue.push_back({obj->Id(), 0});
}

void Engine::FlushDestroyQueue() {
    if (!_delayedDestroy.empty()) {
        const double now = Time::s.time;
        std::vector<PendingDestroy> keep;
        for (const PendingDestroy& p : _delayedDestroy) {
            if (p.time <= now + 1e-9) {
                if (Object* o = internal::ObjectTable::Resolve(p.id)) {
                    o->_destroyRequested = true;
                    _destroyQueue.push_back(p);
                }
            } else {
                keep.push_back(p);
            }
        }
        _delayedDestroy.swap(keep);
    }
    // Destroy hooks may ask for more destruction; those go in the same flush.
    for (int round = 0; round < 16 && !_destroyQueue.empty(); ++round) {
        std::vector<PendingDestroy> batch;
        batch.swap(_destroyQueue);
        for (const PendingDestroy& p : batch)
            if (Object* o = internal::ObjectTable::Resolve(p.id)) Object::DestroyImmediate(o);
    }
}

size_t Engine::UpdateListSize() const {
    return Lifecycle::UpdateCount();
}

void Engine::Shutdown() {
    ApplicationEvents::NotifyQuit();
    SceneLoader::UnloadAll();
    FlushDestroyQueue();
    _destroyQueue.clear();
    _delayedDestroy.clear();
    internal::RoutineScheduler::Instance().Clear();
    std::vector<Subsystem*> subs = _subsystems;
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->OnShutdown();
    _subsystems.clear();
    Resources::UnloadAll();
    Lifecycle::Clear();
    _initialized = false;
}

}  // namespace engine
