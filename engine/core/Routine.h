// Timed routines: C++20 coroutines owned by a Behaviour.
//
//   Routine Blink(float seconds) {            // parameters by value, never a capturing lambda
//       co_await WaitSeconds(seconds);     // scaled game time
//       co_await NextFrame();                 // the next frame's routine phase
//       co_await WaitPhysicsStep();        // after the next physics step
//       co_await WaitRealSeconds(1);   // unscaled time
//       co_await WaitUntil([this] { return _ready; });
//       co_await otherHandle;                 // another routine's end
//       co_await Child(2.0f);                 // runs a child routine on the same owner to its end
//   }
//   RoutineHandle h = StartRoutine(Blink(0.5f));
//
// Disabling or destroying the owner stops its routines (their frames are destroyed), so a
// routine never resumes on a destroyed owner.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class Behaviour;
class Routine;

struct RoutineHandle {
    uint32_t id = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

enum class WaitKind { None, Frame, FixedStep, ScaledTime, RealTime, Condition, Routine };

namespace internal {
struct RoutineState;
class RoutineScheduler;
}  // namespace internal

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        internal::RoutineState* state = nullptr;
        // Frames come from recycled blocks of a few size classes: starting a routine in play
        // allocates nothing once blocks of its size have been used.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // co_await Child(...): run the child on the same owner and wait for its end.
        struct ChildAwaiter {
            RoutineHandle child;
            // The child may stop this routine (or destroy its owner): decided in await_suspend.
            bool await_ready() const noexcept { return false; }
            bool await_suspend(std::coroutine_handle<promise_type> h);
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine&& child);
        template <class A>
        A&& await_transform(A&& a) {
            return static_cast<A&&>(a);
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(o._h) { o._h = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    Handle Release() {
        Handle h = _h;
        _h = {};
        return h;
    }
    bool Valid() const { return static_cast<bool>(_h); }

  private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
};

namespace internal {
struct RoutineState {
    uint32_t id = 0;
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    uint32_t ownerSlot = 0, ownerGeneration = 0;  // owner's ObjectId, to check it is alive
    WaitKind wait = WaitKind::None;
    int64_t resumeFrame = 0;  // resumes no earlier than this frame
    double resumeTime = 0;    // scaled or unscaled, for timed waits
    std::function<bool()> condition;
    bool conditionValue = true;  // WaitUntil: resume when condition()==conditionValue
    uint32_t waitingOn = 0;      // routine id
    int64_t fixedStepTarget = 0;
    bool done = false;
    bool running = false;  // inside resume()
};

class RoutineScheduler {
  public:
    static RoutineScheduler& Instance();
    RoutineHandle Start(Behaviour* owner, Routine routine);
    void Stop(uint32_t id);
    void StopAllOf(Behaviour* owner);
    bool IsRunning(uint32_t id) const;
    RoutineState* Current() const { return _current; }
    RoutineState* Find(uint32_t id) const;

    // Resumes every routine waiting for a frame, a time or a condition that is now met.
    void RunFramePhase();
    // Resumes every routine waiting for the physics step that just ran.
    void RunFixedPhase();
    size_t Count() const { return _live; }
    void Clear();  // destroys every routine (engine shutdown)

    int64_t fixedStepCount = 0;

  private:
    void Resume(RoutineState* s);
    void Finish(RoutineState* s);
    void Compact();
    // In start order, so by id until the ids wrap around (then Find searches them all).
    std::vector<RoutineState*> _states;
    std::vector<RoutineState*> _spare;  // finished states kept for reuse
    bool _idsWrapped = false;
    RoutineState* _current = nullptr;
    uint32_t _nextId = 1;
    size_t _live = 0;
    int _phaseDepth = 0;
};
}  // namespace internal

// Awaitables -----------------------------------------------------------------------------------
struct WaitAwaiterBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct NextFrame : WaitAwaiterBase {
    void await_suspend(std::coroutine_handle<>) const;
};
struct WaitPhysicsStep : WaitAwaiterBase {
    void await_suspend(std::coroutine_handle<>) const;
};
struct WaitSeconds : WaitAwaiterBase {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(std::coroutine_handle<>) const;
};
struct WaitRealSeconds : WaitAwaiterBase {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(std::coroutine_handle<>) const;
};
struct WaitUntil : WaitAwaiterBase {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    void await_suspend(std::coroutine_handle<>);
};
struct WaitWhile : WaitAwaiterBase {
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    void await_suspend(std::coroutine_handle<>);
};

// co_await handle: waits for another routine's end (continues at once if it is not running).
struct RoutineAwaiter {
    RoutineHandle handle;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<>) const;  // false: continues at once
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle h) {
    return RoutineAwaiter{h};
}

}  // namespace engine
