/*
 * Runs coroutines in steps on behalf of the behaviours that own them. Starting one hands its frame
 * to the scheduler, which runs it at once up to its first wait; the awaitable writes into the
 * routine's state what it waits for, and the frame phase or the fixed phase resumes it once that
 * holds. They share the scheduler's list, kept in start order, and the pointer to the routine now
 * being stepped. Ended routines are only marked at first and leave the list when a phase closes
 * with no step in progress.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

using internal::RoutineScheduler;
using internal::RoutineState;

bool RoutineHandle::IsRunning() const {
    // Id 0 marks an empty handle: Start never hands it out, even after the counter wraps.
    return id != 0 && RoutineScheduler::Instance().IsRunning(id);
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = o._h;
        o._h = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();  // never started
}

namespace {
// Recycled coroutine frames: one free list per size class of kFrameClass bytes up to
// kFrameClasses classes; larger frames go to the heap as they are.
constexpr std::size_t kFrameClass = 64, kFrameClasses = 32;
struct FramePool {
    std::vector<void*> free[kFrameClasses];
    ~FramePool();
};
thread_local bool t_framePoolGone = false;  // frames freed while the thread ends go to the heap
FramePool& Frames() {
    thread_local FramePool pool;
    return pool;
}
FramePool::~FramePool() {
    t_framePoolGone = true;
    for (auto& list : free)
        for (void* p : list) ::operator delete(p);
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to whole classes: 200 bytes give (200 + 63) / 64 = 4, so list 3 with 256-byte
    // blocks, while 2049 bytes give 33 and go to the heap.
    const std::size_t c = (size + kFrameClass - 1) / kFrameClass;
    if (c == 0 || c > kFrameClasses || t_framePoolGone) return ::operator new(size);
    std::vector<void*>& list = Frames().free[c - 1];
    // The block gets the full class size, not `size`, because a later frame of the same class may
    // reuse it.
    if (list.empty()) return ::operator new(c* kFrameClass);
    void* p = list.back();
    list.pop_back();
    return p;
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    // Must match the rounding in operator new, or a block could land in a list whose frames are
    // larger than it.
    const std::size_t c = (size + kFrameClass - 1) / kFrameClass;
    if (c == 0 || c > kFrameClasses || t_framePoolGone) {
        ::operator delete(p);
        return;
    }
    std::vector<void*>& list = Frames().free[c - 1];
    try {
        list.push_back(p);
    } catch (...) {
        ::operator delete(p);
    }
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown to sort it by type. The exception stops here, so the coroutine goes on to its
        // final suspend and Resume finishes it like one that returned.
        throw;
    } catch (const std::exception& e) {
        SS_LOG_ERROR("routine of '{}' failed: {}", state && state->owner ? state->owner->Name() : "?",
                     e.what());
    } catch (...) {
        SS_LOG_ERROR("routine failed with an unknown error");
    }
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    Behaviour* owner = state ? state->owner : nullptr;
    RoutineHandle h = owner ? owner->StartRoutine(std::move(child)) : RoutineHandle{};
    return ChildAwaiter{h};
}

bool Routine::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> h) {
    RoutineState* s = h.promise().state;
    if (!s) throw std::logic_error("a routine wait was awaited outside a started routine");
    // Stopped meanwhile (by the child, or its owner went away): suspend for good, never continue.
    if (s->done) return true;
    // False continues the parent without suspending, for a child that already ended within its
    // first step.
    if (!child.IsRunning()) return false;
    s->wait = WaitKind::Routine;
    s->waitingOn = child.id;
    return true;
}

namespace {
// Between frames the frame counter already names the coming frame; inside one, the current.
int64_t NextFrameIndex() {
    // In frame 10 the answer is 11; once the counter has moved on to 11 between frames it is still
    // 11, so no frame is skipped.
    return Engine::Instance().InFrame() ? Time::FrameCount() + 1 : Time::FrameCount();
}
// Timed waits tolerate float rounding of the requested seconds.
constexpr double kTimeEpsilon = 1e-5;

RoutineState* CurrentOrDie() {
    RoutineState* s = RoutineScheduler::Instance().Current();
    if (!s) throw std::logic_error("a routine wait was awaited outside a started routine");
    return s;
}
}  // namespace

void NextFrame::await_suspend(std::coroutine_handle<>) const {
    RoutineState* s = CurrentOrDie();
    s->wait = WaitKind::Frame;
    // The phase loop also reaches routines started during it; the later frame number keeps them
    // from being stepped again in the same phase.
    s->resumeFrame = NextFrameIndex();
}
void WaitPhysicsStep::await_suspend(std::coroutine_handle<>) const {
    RoutineState* s = CurrentOrDie();
    s->wait = WaitKind::FixedStep;
    // RunFixedPhase raises the counter first: a wait begun at count 7 targets 8 and ends in the
    // next fixed phase.
    s->fixedStepTarget = RoutineScheduler::Instance().fixedStepCount + 1;
}
void WaitSeconds::await_suspend(std::coroutine_handle<>) const {
    RoutineState* s = CurrentOrDie();
    s->wait = WaitKind::ScaledTime;
    // The frame limit applies besides the time, so zero or negative seconds still wait for the
    // next frame phase.
    s->resumeFrame = NextFrameIndex();
    s->resumeTime = Time::TimeSinceStart() + seconds;
}
void WaitRealSeconds::await_suspend(std::coroutine_handle<>) const {
    RoutineState* s = CurrentOrDie();
    s->wait = WaitKind::RealTime;
    s->resumeFrame = NextFrameIndex();
    s->resumeTime = Time::UnscaledTime() + seconds;
}
void WaitUntil::await_suspend(std::coroutine_handle<>) {
    RoutineState* s = CurrentOrDie();
    s->wait = WaitKind::Condition;
    s->resumeFrame = NextFrameIndex();
    s->condition = std::move(condition);
    s->conditionValue = true;
}
void WaitWhile::await_suspend(std::coroutine_handle<>) {
    RoutineState* s = CurrentOrDie();
    s->wait = WaitKind::Condition;
    s->resumeFrame = NextFrameIndex();
    s->condition = std::move(condition);
    s->conditionValue = false;
}
bool RoutineAwaiter::await_suspend(std::coroutine_handle<>) const {
    RoutineState* s = CurrentOrDie();
    if (s->done) return true;  // stopped during this step: never continue
    if (!handle.IsRunning()) return false;
    s->wait = WaitKind::Routine;
    s->waitingOn = handle.id;
    return true;
}

namespace internal {

RoutineScheduler& RoutineScheduler::Instance() {
    static RoutineScheduler s;
    return s;
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    RoutineState* s;
    if (_spare.empty()) {
        s = new RoutineState();
    } else {
        s = _spare.back();
        _spare.pop_back();
    }
    s->id = _nextId++;
    // After 4294967295 the counter reads 0, which is reserved, so it restarts at 1. Ids may then
    // no longer rise along the list, and Find has to give up binary search.
    if (_nextId == 0) {
        _nextId = 1;
        _idsWrapped = true;
    }
    s->handle = h;
    s->owner = owner;
    s->ownerSlot = owner->Id().slot;
    s->ownerGeneration = owner->Id().generation;
    h.promise().state = s;
    _states.push_back(s);
    ++_live;
    owner->_routineCount++;
    uint32_t id = s->id;
    Resume(s);  // runs synchronously up to the first wait
    return RoutineHandle{id};
}

RoutineState* RoutineScheduler::Find(uint32_t id) const {
    if (_idsWrapped) {
        for (RoutineState* s : _states)
            if (s->id == id) return s;
        return nullptr;
    }
    // Needs ids in ascending order. With ids 3, 5 and 9, a search for 6 lands on 9, which does not
    // match, so the result is null.
    auto it = std::lower_bound(_states.begin(), _states.end(), id,
                               [](const RoutineState* s, uint32_t v) { return s->id < v; });
    return it != _states.end() && (*it)->id == id ? *it : nullptr;
}

bool RoutineScheduler::IsRunning(uint32_t id) const {
    RoutineState* s = Find(id);
    return s && !s->done;
}

void RoutineScheduler::Finish(RoutineState* s) {
    if (s->done) return;
    s->done = true;
    --_live;
    // The owner may be gone by now, so its slot and generation are checked before the pointer is
    // followed.
    if (Object::IsAlive(ObjectId{s->ownerSlot, s->ownerGeneration})) s->owner->_routineCount--;
    // A frame must not be destroyed while it executes. In that case Resume does it once the step
    // returns.
    if (!s->running) {
        s->handle.destroy();
        s->handle = {};
    }
}

void RoutineScheduler::Stop(uint32_t id) {
    if (RoutineState* s = Find(id)) Finish(s);
}

void RoutineScheduler::StopAllOf(Behaviour* owner) {
    if (owner->_routineCount == 0) return;
    for (RoutineState* s : _states)
        if (s && !s->done && s->owner == owner && s->ownerSlot == owner->Id().slot) Finish(s);
}

void RoutineScheduler::Resume(RoutineState* s) {
    RoutineState* prev = _current;
    _current = s;
    s->wait = WaitKind::None;
    s->condition = nullptr;
    s->running = true;
    s->handle.resume();
    // Cleared before the checks below, because Finish destroys the frame only when the step is
    // over.
    s->running = false;
    _current = prev;
    if (s->handle && s->handle.done()) Finish(s);
    if (s->done && s->handle) {
        // Stopped from inside its own step (it may have run to its end after that).
        s->handle.destroy();
        s->handle = {};
    }
}

void RoutineScheduler::RunFramePhase() {
    ++_phaseDepth;
    const int64_t frame = Time::FrameCount();
    // By index, as a step may start routines: the list can grow and move, and the new entries are
    // visited in this same phase.
    for (size_t i = 0; i < _states.size(); ++i) {
        RoutineState* s = _states[i];
        if (!s || s->done || s->running) continue;
        if (!Object::IsAlive(ObjectId{s->ownerSlot, s->ownerGeneration})) {
            Finish(s);
            continue;
        }
        bool ready = false;
        switch (s->wait) {
            case WaitKind::Frame:
                ready = frame >= s->resumeFrame;
                break;
            case WaitKind::ScaledTime:
                ready = frame >= s->resumeFrame && Time::TimeSinceStart() + kTimeEpsilon >= s->resumeTime;
                break;
            case WaitKind::RealTime:
                ready = frame >= s->resumeFrame && Time::UnscaledTime() + kTimeEpsilon >= s->resumeTime;
                break;
            case WaitKind::Condition:
                if (frame >= s->resumeFrame) {
                    // Moved out for the call, which may stop this routine (its state stays until
                    // the phase ends), then back unless the call gave the routine a new wait.
                    std::function<bool()> cond = std::move(s->condition);
                    s->condition = nullptr;
                    ready = cond && cond() == s->conditionValue;
                    if (!s->condition && s->wait == WaitKind::Condition) s->condition = std::move(cond);
                    if (s->done) continue;
                }
                break;
            case WaitKind::Routine:
                // Depends on list order: if routine 4 waits for 5, which ends in this phase, 4 was
                // tested already and continues in the next frame phase.
                ready = !IsRunning(s->waitingOn);
                break;
            default:
                break;
        }
        if (ready) Resume(s);
    }
    --_phaseDepth;
    Compact();
}

void RoutineScheduler::RunFixedPhase() {
    ++fixedStepCount;
    ++_phaseDepth;
    for (size_t i = 0; i < _states.size(); ++i) {
        RoutineState* s = _states[i];
        if (!s || s->done || s->running || s->wait != WaitKind::FixedStep) continue;
        if (!Object::IsAlive(ObjectId{s->ownerSlot, s->ownerGeneration})) {
            Finish(s);
            continue;
        }
        if (fixedStepCount >= s->fixedStepTarget) Resume(s);
    }
    --_phaseDepth;
    Compact();
}

void RoutineScheduler::Compact() {
    // Phase loops hold list positions and a step holds its state, so neither may move or be
    // recycled under them.
    if (_phaseDepth > 0 || _current) return;
    size_t w = 0;
    for (size_t r = 0; r < _states.size(); ++r) {
        RoutineState* s = _states[r];
        if (s && s->done && !s->running) {
            *s = RoutineState{};
            _spare.push_back(s);
            continue;
        }
        // Keeps the order that Find needs: with the middle one of three states done, the third
        // moves to position 1 and the list shrinks to 2.
        _states[w++] = s;
    }
    _states.resize(w);
}

void RoutineScheduler::Clear() {
    for (RoutineState* s : _states) {
        if (!s) continue;
        if (s->handle) s->handle.destroy();
        delete s;
    }
    _states.clear();
    for (RoutineState* s : _spare) delete s;
    _spare.clear();
    // The list is empty, so ids rise along it again. _nextId goes on counting, which keeps old
    // handles from matching the next routines started.
    _idsWrapped = false;
    _live = 0;
    _current = nullptr;
}

}  // namespace internal
}  // namespace engine
