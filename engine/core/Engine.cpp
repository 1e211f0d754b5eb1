/*
 * Runs the game one frame at a time: Tick works out the time step, calls subsystem hooks,
 * behaviour hooks and routines in a fixed order, then destroys queued objects. Subsystems live in
 * one phase-sorted list, and installs made while it is being walked wait for the outermost walk to
 * end. The steps share Time::s, which Tick updates before any hook runs. Tick initializes the
 * engine with the stored options when needed, so a Tick after Shutdown starts it again.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"

namespace engine {

Engine& Engine::Instance() {
    static Engine e;
    return e;
}

void Engine::Initialize(const EngineOptions& options) {
    _options = options;
    Time::ResetForTests();
    Time::s.deterministic = options.deterministic;
    // A clock that is already set is kept, and its current reading becomes the start.
    if (!Time::s.clock) {
        Time::SetClock(&WallClock::StopwatchSeconds);
    } else {
        Time::s.clockStart = Time::s.clock();
    }
    Random::InitState(options.seed);
    ApplicationEvents::Reset();
    // A negative value means no earlier reading, so the first clock-driven Tick uses
    // fixedFrameTime instead of a huge difference.
    _lastClock = -1;
    _initialized = true;
}

// Inserts before the first slot of a later phase, so equal phases keep installation order: Physics
// goes between Input and Ui, and a second Physics goes after the first.
void Engine::Place(Slot slot) {
    auto at = std::find_if(_subsystems.begin(), _subsystems.end(),
                           [&](const Slot& o) { return o.system && o.phase > slot.phase; });
    _subsystems.insert(at, slot);
}

void Engine::Install(Subsystem& s, SubsystemPhase phase) {
    // Removing any earlier slot or pending entry first keeps a subsystem from being listed twice
    // and lets a repeated install change its phase.
    Uninstall(s);
    if (_walking > 0)
        _pending.push_back({&s, phase});
    else
        Place({&s, phase});
}

void Engine::Uninstall(Subsystem& s) {
    std::erase_if(_pending, [&](const Slot& slot) { return slot.system == &s; });
    for (Slot& slot : _subsystems) {
        if (slot.system != &s) continue;
        // Nulling keeps the indices of a running walk valid and stops later calls to this
        // subsystem at once; the slot itself is erased by ApplyPending.
        slot.system = nullptr;
        _dropped = true;
    }
    if (_walking == 0) ApplyPending();
}

void Engine::ApplyPending() {
    if (_dropped) {
        std::erase_if(_subsystems, [](const Slot& slot) { return slot.system == nullptr; });
        _dropped = false;
    }
    if (_pending.empty()) return;
    std::vector<Slot> pending;
    pending.swap(_pending);
    for (const Slot& slot : pending) Place(slot);
}

namespace {
// A monotonic clock read (a few nanoseconds through the vDSO, no allocation).
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

template <class F>
void Engine::EachSubsystem(F&& f) {
    ++_walking;
    // Indices, not iterators: installs wait in _pending and removals only null their slot.
    for (size_t i = 0; i < _subsystems.size(); ++i)
        if (Subsystem* s = _subsystems[i].system) f(*s);
    // Walks can nest, so only the outermost one may reshape the list.
    if (--_walking == 0 && (_dropped || !_pending.empty())) ApplyPending();
}

std::vector<Subsystem*> Engine::Subsystems() const {
    std::vector<Subsystem*> out;
    for (const Slot& slot : _subsystems)
        if (slot.system) out.push_back(slot.system);
    return out;
}

void Engine::RunStarts() {
    Lifecycle::RunStartQueue();
}

void Engine::RunFixedSteps() {
    auto& t = Time::s;
    t.fixedAccumulator += t.delta;
    int steps = 0;
    const double fixed = t.fixedDelta;
    // The tolerance lets a step run when rounding leaves the accumulator a hair short. With a step
    // of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the next frame.
    while (t.fixedAccumulator + 1e-9 >= fixed) {
        if (steps >= t.maxFixedSteps) {
            t.fixedAccumulator = 0;  // drop the backlog rather than spiral
            break;
        }
        t.inFixed = true;
        t.fixedTime += fixed;
        Lifecycle::RunFixedUpdate();
        EachSubsystem([&](Subsystem& s) { s.OnFixedStep(static_cast<float>(fixed)); });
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
        // The first reading has nothing to be compared with, so the fixed frame time stands in.
        dt = _lastClock < 0 ? _options.fixedFrameTime : now - _lastClock;
        _lastClock = now;
    }
    if (dt < 0) dt = 0;
    _lastFrameTime = dt;
    t.unscaledDelta = static_cast<float>(dt);
    t.unscaledTime += dt;
    // The cap applies before the scale: with dt 0.5, maxDelta 0.1 and timeScale 0.5, game time
    // advances 0.05 while unscaledTime advances 0.5.
    double scaled = std::min(dt, static_cast<double>(t.maxDelta)) * t.timeScale;
    t.delta = static_cast<float>(scaled);
    t.time += scaled;

    _inFrame = true;
    const long allocationsBefore = _allocations ? _allocations() : 0;
    FrameTimings& ft = _timings;
    const double start = Now();
    double mark = start;
    auto lap = [&mark](double& into) {
        const double now = Now();
        into = now - mark;
        mark = now;
    };
    EachSubsystem([](Subsystem& s) { s.OnFrameBegin(); });
    if (_pump) _pump();
    EachSubsystem([](Subsystem& s) { s.OnInput(); });
    lap(ft.input);

    RunStarts();
    double starts = Now() - mark;
    // Moving the mark keeps the time spent on starts out of the physics lap; it is added to
    // gameplay later, after that lap has overwritten its field.
    mark += starts;
    RunFixedSteps();
    lap(ft.physics);
    RunStarts();
    Lifecycle::RunUpdate();
    internal::RoutineScheduler::Instance().RunFramePhase();
    lap(ft.gameplay);
    ft.gameplay += starts;
    const float delta = t.delta;
    EachSubsystem([delta](Subsystem& s) { s.OnAnimate(delta); });
    lap(ft.animation);
    Lifecycle::RunLateUpdate();
    EachSubsystem([](Subsystem& s) { s.OnCameraUpdate(); });
    double late = Now() - mark;
    mark += late;
    ft.gameplay += late;
    EachSubsystem([](Subsystem& s) { s.OnUi(); });
    lap(ft.ui);
    EachSubsystem([](Subsystem& s) { s.OnRender(); });
    lap(ft.render);
    EachSubsystem([](Subsystem& s) { s.OnFrameEnd(); });
    FlushDestroyQueue();
    SceneLoader::EndOfFrame();
    // A second flush, so objects queued during the scene work are destroyed in this frame too.
    FlushDestroyQueue();
    lap(ft.end);
    ft.total = mark - start;
    ft.allocations = _allocations ? _allocations() - allocationsBefore : -1;
    t.frameCount++;
    if (t.frameCount == 1) SS_LOG_DEBUG("first frame done");  // start-up timing (bench_core)
    _inFrame = false;
}

// Queues the id rather than the pointer, so an object destroyed earlier by other means simply
// fails to resolve. The delay counts scaled time and stands still while timeScale is 0.
void Engine::QueueDestroy(Object* obj, float delay) {
    if (delay > 0)
        _delayedDestroy.push_back({obj->Id(), Time::s.time + delay});
    else
        _destroyQueue.push_back({obj->Id(), 0});
}

void Engine::FlushDestroyQueue() {
    if (!_delayedDestroy.empty()) {
        const double now = Time::s.time;
        // Compacted in place: a frame with timed destructions pending allocates nothing.
        size_t kept = 0;
        // With now at 3 and deadlines 1, 5 and 2, the first and last move to the destroy queue, 5
        // slides to index 0, and the list shrinks to one.
        for (size_t i = 0; i < _delayedDestroy.size(); ++i) {
            const PendingDestroy p = _delayedDestroy[i];
            if (p.time <= now + 1e-9) {
                if (Object* o = internal::ObjectTable::Resolve(p.id)) {
                    o->_destroyRequested = true;
                    _destroyQueue.push_back(p);
                }
            } else {
                _delayedDestroy[kept++] = p;
            }
        }
        _delayedDestroy.resize(kept);
    }
    // Destroy hooks may ask for more destruction; those go in the same flush. The batch being
    // destroyed and the queue trade their buffers, so both keep their capacity (an outer flush
    // only: a flush from a destroy hook uses a buffer of its own).
    static std::vector<PendingDestroy> spare;
    static int depth = 0;
    // The round limit ends a chain of hooks that keep queueing more; what is left stays queued for
    // the next flush.
    for (int round = 0; round < 16 && !_destroyQueue.empty(); ++round) {
        std::vector<PendingDestroy> batch;
        if (depth == 0) batch.swap(spare);
        batch.clear();
        batch.swap(_destroyQueue);
        struct Depth {
            int& d;
            explicit Depth(int& v) : d(v) { ++d; }
            ~Depth() { --d; }
        } inFlush(depth);
        for (const PendingDestroy& p : batch)
            if (Object* o = internal::ObjectTable::Resolve(p.id)) Object::DestroyImmediate(o);
        // Depth 1 means this is the outer flush, which alone hands its emptied buffer back to
        // spare.
        if (depth == 1) {
            batch.clear();
            spare.swap(batch);
        }
    }
}

size_t Engine::UpdateListSize() const {
    return Lifecycle::UpdateCount();
}

// Scenes and queued objects go first, while the subsystems are still installed for their destroy
// hooks. Timed destructions that are not yet due are dropped, and resources are unloaded after the
// subsystems have shut down.
void Engine::Shutdown() {
    ApplicationEvents::NotifyQuit();
    SceneLoader::UnloadAll();
    FlushDestroyQueue();
    _destroyQueue.clear();
    _delayedDestroy.clear();
    internal::RoutineScheduler::Instance().Clear();
    // Latest phase first; a subsystem uninstalled by another's shutdown is skipped.
    std::vector<Subsystem*> subs = Subsystems();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (std::any_of(_subsystems.begin(), _subsystems.end(),
                        [&](const Slot& slot) { return slot.system == *it; }))
            (*it)->OnShutdown();
    _subsystems.clear();
    _pending.clear();
    _dropped = false;
    Resources::UnloadAll();
    Lifecycle::Clear();
    _initialized = false;
}

}  // namespace engine
