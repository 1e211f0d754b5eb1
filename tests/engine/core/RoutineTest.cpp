/*
 * Checks when routines resume and what ends them, by having them write to a log and comparing it
 * after a known number of frames. A routine runs up to its first wait inside StartRoutine, so
 * entries pushed before that wait are visible before a frame has passed. The fixture's Frames(n)
 * then advances the engine, and the handle tells whether the routine is still going. Stopping it,
 * disabling or deactivating its owner and destroying its owner must all end it for good, leaving
 * nothing in the scheduler.
 */
#include "CoreTestSupport.h"
#include "engine/core/Routine.h"

using namespace engine;

namespace {

class Runner : public Behaviour {
    SS_CLASS(Runner, Behaviour)
    SS_FIELDS()
  public:
    // Kept per instance, so it can be read only while the Runner is alive. Tests that destroy the
    // owner check the handle and the scheduler instead.
    std::vector<std::string> log;
    bool flag = false;

    // The entry before the wait proves that the routine started. The one after it holds a frame
    // number, so tests count entries rather than compare that text.
    Routine Timed(float seconds) {
        log.push_back("begin");
        co_await WaitSeconds(seconds);
        log.push_back("after " + std::to_string(Time::FrameCount()));
    }
    // Not the fixture's Frames(n): r->Frames() creates this routine, while a plain Frames(1) in a
    // test advances the engine.
    Routine Frames() {
        log.push_back("f0");
        co_await NextFrame();
        log.push_back("f1");
        co_await NextFrame();
        log.push_back("f2");
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("flag");
    }
    Routine Realtime(float s) {
        co_await WaitRealSeconds(s);
        log.push_back("real");
    }
    Routine Fixed() {
        co_await WaitPhysicsStep();
        // Sampled right after resuming, so the entry shows whether the routine continues inside
        // the physics step or merely in the same frame.
        log.push_back(Time::InFixedTimeStep() ? "fixed-in-step" : "fixed-outside");
    }
    Routine Child(float s) {
        co_await WaitSeconds(s);
        log.push_back("child");
    }
    Routine Parent() {
        co_await Child(0.05f);
        log.push_back("parent");
    }
    // Joins a routine that was started separately, unlike Parent, which creates its child in the
    // await itself.
    Routine AwaitHandle(RoutineHandle h) {
        co_await h;
        log.push_back("joined");
    }
};

class RoutineTest : public coretest::EngineFixture {};

TEST_F(RoutineTest, WaitsResumeAtTheRightFrame) {
    auto* r = SceneObject::Create("r")->AddComponent<Runner>();
    r->StartRoutine(r->Frames());
    EXPECT_EQ(r->log, (std::vector<std::string>{"f0"})) << "a routine runs at once up to its first wait";
    Frames(1);
    EXPECT_EQ(r->log.back(), "f1");
    Frames(1);
    EXPECT_EQ(r->log.back(), "f2");

    r->log.clear();
    r->StartRoutine(r->Timed(0.1f));  // 1/60 s frames: 0.1 s is reached on the 6th frame
    int frames = 0;
    // "begin" is already logged, so a size of 2 means the wait is over. The cap of 20 turns a wait
    // that never ends into a failed check instead of a hang.
    while (r->log.size() < 2 && frames < 20) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
}

TEST_F(RoutineTest, ScaledTimeStopsWithTimeScaleButRealTimeRuns) {
    auto* r = SceneObject::Create("r")->AddComponent<Runner>();
    Time::SetTimeScale(0.0f);
    r->StartRoutine(r->Timed(0.05f));
    r->StartRoutine(r->Realtime(0.05f));
    Frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real"}));
    // The scaled wait was only held back, not dropped: with time running again, ten frames of 1/60
    // s cover its 0.05 s and add the third entry.
    Time::SetTimeScale(1.0f);
    Frames(10);
    EXPECT_EQ(r->log.size(), 3u);
}

TEST_F(RoutineTest, ConditionFixedStepChildAndJoin) {
    auto* r = SceneObject::Create("r")->AddComponent<Runner>();
    r->StartRoutine(r->Until());
    Frames(3);
    EXPECT_TRUE(r->log.empty());
    r->flag = true;
    Frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"flag"}));

    r->log.clear();
    r->StartRoutine(r->Fixed());
    Frames(3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"fixed-in-step"}));

    r->log.clear();
    RoutineHandle parent = r->StartRoutine(r->Parent());
    // A chain of waits: this routine waits for the parent, which waits for its child, so the log
    // must fill from the innermost outwards.
    r->StartRoutine(r->AwaitHandle(parent));
    Frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"child", "parent", "joined"}));
    EXPECT_FALSE(parent.IsRunning());
}

TEST_F(RoutineTest, StopDisableAndDestroyEndRoutines) {
    auto* go = SceneObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    RoutineHandle h = r->StartRoutine(r->Timed(0.05f));
    EXPECT_TRUE(h.IsRunning());
    r->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    Frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));

    r->log.clear();
    h = r->StartRoutine(r->Timed(0.05f));
    r->SetEnabled(false);
    EXPECT_FALSE(h.IsRunning()) << "disabling the owner stops its routines";
    // Enabling the owner again does not revive the stopped routine, so ten frames later the log
    // still holds only "begin".
    r->SetEnabled(true);
    Frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));

    h = r->StartRoutine(r->Timed(0.05f));
    Object::DestroyImmediate(go);
    EXPECT_FALSE(h.IsRunning());
    Frames(10);  // would crash under the sanitizers if the frame resumed on the dead owner
    EXPECT_EQ(internal::RoutineScheduler::Instance().Count(), 0u);
}

TEST_F(RoutineTest, InactiveOwnerCannotStartARoutine) {
    auto* go = SceneObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    go->SetActive(false);
    // The refusal comes before the body runs: not even "f0", which precedes the first wait, is
    // logged, and the returned handle is not running.
    RoutineHandle h = r->StartRoutine(r->Frames());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(r->log.empty());
}

}  // namespace

namespace {

class CreationStarter : public Behaviour {
    SS_CLASS(CreationStarter, Behaviour)
    SS_FIELDS()
  public:
    int ticks = 0;
    bool disableInAwake = false;
    // Static because WhenCreated reads it before the test has a pointer to the component, so it
    // must be set before AddComponent.
    static inline bool nextDisable = false;
    Routine Tick() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
    void WhenCreated() override {
        StartRoutine(Tick());
        // Comes after the start on purpose of the case: the routine already exists and has to be
        // stopped although its owner was never enabled.
        if (nextDisable) SetEnabled(false);
    }
};

TEST_F(RoutineTest, RoutinesMayStartInCreationAndStopWithTheirOwner) {
    CreationStarter::nextDisable = false;
    auto* a = SceneObject::Create("a")->AddComponent<CreationStarter>();
    Frames(3);
    EXPECT_EQ(a->ticks, 3);
    a->GetSceneObject()->SetActive(false);
    Frames(2);
    EXPECT_EQ(a->ticks, 3);

    CreationStarter::nextDisable = true;  // disabled between WhenCreated and WhenEnabled
    auto* b = SceneObject::Create("b")->AddComponent<CreationStarter>();
    Frames(3);
    EXPECT_EQ(b->ticks, 0);
    // Covers both owners: a's routine ended by deactivation and b's by disabling during creation.
    EXPECT_EQ(internal::RoutineScheduler::Instance().Count(), 0u);
}

}  // namespace
