// Routines that end themselves or their owner in unusual ways, and routines that wait on other
// objects' routines. A routine's frame must be freed exactly once however it ends, and a stopped
// routine must never run past another wait.
#include "CoreTestSupport.h"
#include "engine/core/Routine.h"

using namespace engine;

namespace {

// Passed by value into routines: counts the frames that were destroyed.
struct FrameToken {
    static inline int alive = 0;
    FrameToken() { ++alive; }
    FrameToken(const FrameToken&) { ++alive; }
    // Moves are counted as well as copies because a moved-from token is still destroyed. The
    // temporaries made by a StartRoutine call die with the full expression, so the token left in
    // alive afterwards is the one stored in the routine's frame.
    FrameToken(FrameToken&&) noexcept { ++alive; }
    ~FrameToken() { --alive; }
};

// The ThenReturn values leave the body right after the stop, while the ThenWait values reach one
// more co_await that must not resume. In the Child values an inner routine does the stopping while
// Ender is suspended on it, so two frames have to go.
enum class End {
    StopSelfThenReturn,
    StopAllThenReturn,
    DisableOwnerThenReturn,
    DestroyOwnerThenReturn,
    StopSelfThenWait,
    DestroyOwnerThenWait,
    ChildStopsAll,
    ChildDisablesOwner,
    ChildDestroysOwner
};

class Worker : public Behaviour {
    SS_CLASS(Worker, Behaviour)
    SS_FIELDS()
  public:
    // Static, because some ends destroy the Worker and the test still reads the log afterwards.
    static inline std::vector<std::string> log;
    // Set by the test once StartRoutine has returned. Ender runs up to its first wait inside that
    // call, so it must not read this before its NextFrame.
    RoutineHandle self;

    Routine Ender(End how, FrameToken) {
        log.push_back("start");
        co_await NextFrame();
        log.push_back("step");
        switch (how) {
            case End::StopSelfThenReturn:
                StopRoutine(self);
                co_return;
            case End::StopAllThenReturn:
                StopAllRoutines();
                co_return;
            case End::DisableOwnerThenReturn:
                SetEnabled(false);
                co_return;
            case End::DestroyOwnerThenReturn:
                // The object that owns this routine goes away while the routine's own body is
                // executing. After this call the code may touch only statics and its own frame,
                // never a member of the Worker.
                Object::DestroyImmediate(GetSceneObject());
                co_return;
            case End::StopSelfThenWait:
                StopRoutine(self);
                co_await NextFrame();
                log.push_back("resumed after stop");
                co_return;
            case End::DestroyOwnerThenWait:
                Object::DestroyImmediate(GetSceneObject());
                co_await WaitSeconds(0.01f);
                log.push_back("resumed on a dead owner");
                co_return;
            case End::ChildStopsAll:
            case End::ChildDisablesOwner:
            case End::ChildDestroysOwner:
                // The child's frame holds a token and the parent's frame keeps the temporary
                // across the wait, so alive returns to 0 only when both frames are destroyed.
                co_await Child(how, FrameToken{});
                log.push_back("parent ran past a stop");
                co_return;
        }
    }
    Routine Child(End how, FrameToken) {
        if (how == End::ChildStopsAll) StopAllRoutines();
        if (how == End::ChildDisablesOwner) SetEnabled(false);
        if (how == End::ChildDestroysOwner) Object::DestroyImmediate(GetSceneObject());
        co_return;
    }

    Routine Await(RoutineHandle h) {
        co_await h;
        log.push_back("joined");
    }
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
};

class RoutineEdgeTest : public coretest::EngineFixture {};

TEST_F(RoutineEdgeTest, FramesAreFreedOnceHoweverARoutineEnds) {
    const End ends[] = {End::StopSelfThenReturn,     End::StopAllThenReturn,  End::DisableOwnerThenReturn,
                        End::DestroyOwnerThenReturn, End::StopSelfThenWait,   End::DestroyOwnerThenWait,
                        End::ChildStopsAll,          End::ChildDisablesOwner, End::ChildDestroysOwner};
    for (End how : ends) {
        SCOPED_TRACE(static_cast<int>(how));
        Worker::log.clear();
        FrameToken::alive = 0;
        auto* w = SceneObject::Create("w")->AddComponent<Worker>();
        w->self = w->StartRoutine(w->Ender(how, FrameToken{}));
        // A copy held outside the Worker, since w and its self member are gone after the ends that
        // destroy the owner.
        RoutineHandle h = w->self;
        EXPECT_EQ(FrameToken::alive, 1);
        // The first frame carries Ender past NextFrame to its stop. The others give a wait that
        // was wrongly kept time to resume: 0.01 s is shorter than one 1/60 s frame.
        Frames(4);
        EXPECT_EQ(Worker::log, (std::vector<std::string>{"start", "step"}));
        EXPECT_FALSE(h.IsRunning());
        EXPECT_EQ(FrameToken::alive, 0) << "every routine frame was destroyed";
        EXPECT_EQ(internal::RoutineScheduler::Instance().Count(), 0u);
        // Some ends leave the Worker alive, so a new scene clears it away before the next pass.
        SceneLoader::CreateScene("Next");
    }
}

TEST_F(RoutineEdgeTest, WaitingOnAnotherObjectsRoutineSurvivesItsDestruction) {
    auto* a = SceneObject::Create("a")->AddComponent<Worker>();
    SceneObject* bGo = SceneObject::Create("b");
    auto* b = bGo->AddComponent<Worker>();
    Worker::log.clear();
    RoutineHandle loop = b->StartRoutine(b->Forever());
    // a's routine waits for b's, then b goes away mid-wait.
    RoutineHandle join = a->StartRoutine(a->Await(loop));
    Frames(2);
    EXPECT_TRUE(join.IsRunning());
    Object::Destroy(bGo);
    Frames(2);
    // A routine that dies with its owner counts as ended for whoever awaits its handle, so the
    // waiter resumes normally instead of hanging or being stopped too.
    EXPECT_EQ(Worker::log, (std::vector<std::string>{"joined"}));
    EXPECT_FALSE(join.IsRunning());

    // Started by a on b: belongs to b and dies with it; the waiter on a carries on.
    SceneObject* cGo = SceneObject::Create("c");
    auto* c = cGo->AddComponent<Worker>();
    RoutineHandle onC = c->StartRoutine(c->Forever());
    a->StartRoutine(a->Await(onC));
    Object::DestroyImmediate(cGo);
    Frames(1);
    // The log was not cleared since the first half: one "joined" from there plus one from this
    // waiter makes 2.
    EXPECT_EQ(Worker::log.size(), 2u);
    EXPECT_EQ(internal::RoutineScheduler::Instance().Count(), 0u);
}

}  // namespace
