#include "CoreTestSupport.h"
#include "engine/core/Routine.h"

using namespace engine;

namespace {

class Runner : public MonoBehaviour {
    SS_CLASS(Runner, MonoBehaviour)
    SS_FIELDS()
  public:
    std::vector<std::string> log;
    bool flag = false;

    Routine Timed(float seconds) {
        log.push_back("begin");
        co_await WaitForSeconds(seconds);
        log.push_back("after " + std::to_string(Time::FrameCount()));
    }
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
        co_await WaitForSecondsRealtime(s);
        log.push_back("real");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate();
        log.push_back(Time::InFixedTimeStep() ? "fixed-in-step" : "fixed-outside");
    }
    Routine Child(float s) {
        co_await WaitForSeconds(s);
        log.push_back("child");
    }
    Routine Parent() {
        co_await Child(0.05f);
        log.push_back("parent");
    }
    Routine AwaitHandle(RoutineHandle h) {
        co_await h;
        log.push_back("joined");
    }
};

class RoutineTest : public coretest::EngineFixture {};

TEST_F(RoutineTest, WaitsResumeAtTheRightFrame) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->StartCoroutine(r->Frames());
    EXPECT_EQ(r->log, (std::vector<std::string>{"f0"})) << "a routine runs at once up to its first wait";
    Frames(1);
    EXPECT_EQ(r->log.back(), "f1");
    Frames(1);
    EXPECT_EQ(r->log.back(), "f2");

    r->log.clear();
    r->StartCoroutine(r->Timed(0.1f));  // 1/60 s frames: 0.1 s is reached on the 6th frame
    int frames = 0;
    while (r->log.size() < 2 && frames < 20) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
}

TEST_F(RoutineTest, ScaledTimeStopsWithTimeScaleButRealTimeRuns) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    Time::SetTimeScale(0.0f);
    r->StartCoroutine(r->Timed(0.05f));
    r->StartCoroutine(r->Realtime(0.05f));
    Frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real"}));
    Time::SetTimeScale(1.0f);
    Frames(10);
    EXPECT_EQ(r->log.size(), 3u);
}

TEST_F(RoutineTest, ConditionFixedStepChildAndJoin) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->StartCoroutine(r->Until());
    Frames(3);
    EXPECT_TRUE(r->log.empty());
    r->flag = true;
    Frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"flag"}));

    r->log.clear();
    r->StartCoroutine(r->Fixed());
    Frames(3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"fixed-in-step"}));

    r->log.clear();
    RoutineHandle parent = r->StartCoroutine(r->Parent());
    r->StartCoroutine(r->AwaitHandle(parent));
    Frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"child", "parent", "joined"}));
    EXPECT_FALSE(parent.IsRunning());
}

TEST_F(RoutineTest, StopDisableAndDestroyEndRoutines) {
    auto* go = GameObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    RoutineHandle h = r->StartCoroutine(r->Timed(0.05f));
    EXPECT_TRUE(h.IsRunning());
    r->StopCoroutine(h);
    EXPECT_FALSE(h.IsRunning());
    Frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));

    r->log.clear();
    h = r->StartCoroutine(r->Timed(0.05f));
    r->SetEnabled(false);
    EXPECT_FALSE(h.IsRunning()) << "disabling the owner stops its routines";
    r->SetEnabled(true);
    Frames(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));

    h = r->StartCoroutine(r->Timed(0.05f));
    Object::DestroyImmediate(go);
    EXPECT_FALSE(h.IsRunning());
    Frames(10);  // would crash under the sanitizers if the frame resumed on the dead owner
    EXPECT_EQ(internal::RoutineScheduler::Instance().Count(), 0u);
}

TEST_F(RoutineTest, InactiveOwnerCannotStartARoutine) {
    auto* go = GameObject::Create("r");
    auto* r = go->AddComponent<Runner>();
    go->SetActive(false);
    RoutineHandle h = r->StartCoroutine(r->Frames());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(r->log.empty());
}

}  // namespace

namespace {

class AwakeStarter : public MonoBehaviour {
    SS_CLASS(AwakeStarter, MonoBehaviour)
    SS_FIELDS()
  public:
    int ticks = 0;
    bool disableInAwake = false;
    static inline bool nextDisable = false;
    Routine Tick() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
    void Awake() override {
        StartCoroutine(Tick());
        if (nextDisable) SetEnabled(false);
    }
};

TEST_F(RoutineTest, RoutinesMayStartInAwakeAndStopWithTheirOwner) {
    AwakeStarter::nextDisable = false;
    auto* a = GameObject::Create("a")->AddComponent<AwakeStarter>();
    Frames(3);
    EXPECT_EQ(a->ticks, 3);
    a->GetGameObject()->SetActive(false);
    Frames(2);
    EXPECT_EQ(a->ticks, 3);

    AwakeStarter::nextDisable = true;  // disabled between Awake and OnEnable
    auto* b = GameObject::Create("b")->AddComponent<AwakeStarter>();
    Frames(3);
    EXPECT_EQ(b->ticks, 0);
    EXPECT_EQ(internal::RoutineScheduler::Instance().Count(), 0u);
}

}  // namespace
