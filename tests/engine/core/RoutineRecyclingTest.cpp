// Routine states and frames are recycled: ids stay unique across reuse, and a steady stream of
// routines (waits on frames, times and conditions with large captures) allocates nothing once warm.
#include <array>

#include "CoreTestSupport.h"
#include "engine/alloc/AllocationCounter.h"
#include "engine/core/Routine.h"

using namespace engine;

namespace {

class Worker : public Behaviour {
    SS_CLASS(Worker, Behaviour)
    SS_FIELDS()
  public:
    int done = 0;
    bool flag = false;

    Routine OneFrame() {
        co_await NextFrame();
        ++done;
    }
    Routine Waits(float seconds) {
        co_await WaitSeconds(seconds);
        co_await WaitUntil([this] { return flag; });
        co_await NextFrame();
        ++done;
    }
    Routine WaitsLong() {
        // More than std::function keeps inline: the condition lives on the heap.
        std::array<double, 6> big{1, 2, 3, 4, 5, 6};
        co_await WaitUntil([this, big] { return flag && big[5] > 0; });
        ++done;
    }
};

class RoutineRecyclingTest : public coretest::EngineFixture {};

TEST_F(RoutineRecyclingTest, AFinishedRoutinesHandleNeverNamesTheRoutineThatReusesItsState) {
    auto* w = SceneObject::Create("w")->AddComponent<Worker>();
    RoutineHandle first = w->StartRoutine(w->OneFrame());
    ASSERT_TRUE(first.IsRunning());
    Frames(2);  // finished, and its state is kept for reuse
    EXPECT_FALSE(first.IsRunning());

    RoutineHandle second = w->StartRoutine(w->OneFrame());
    RoutineHandle third = w->StartRoutine(w->OneFrame());
    EXPECT_NE(second, first);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    w->StopRoutine(first);  // stops nothing: its routine is over
    EXPECT_TRUE(second.IsRunning());
    w->StopRoutine(second);
    EXPECT_FALSE(second.IsRunning());
    EXPECT_TRUE(third.IsRunning());
    Frames(2);
    EXPECT_EQ(w->done, 2);  // the first and the third
}

TEST_F(RoutineRecyclingTest, ASteadyStreamOfRoutinesAllocatesNothingOnceWarm) {
    auto* w = SceneObject::Create("w")->AddComponent<Worker>();
    w->flag = true;
    auto round = [&] {
        for (int i = 0; i < 8; ++i) {
            w->StartRoutine(w->OneFrame());
            w->StartRoutine(w->Waits(0.05f));
        }
        Frames(8);
    };
    round();
    round();
    const int before = w->done;
    const long allocations = allocations::Count();
    for (int i = 0; i < 10; ++i) round();
    EXPECT_EQ(allocations::Count() - allocations, 0);
    EXPECT_EQ(w->done - before, 160);

    // A condition checked frame after frame is not copied for each check.
    w->flag = false;
    w->StartRoutine(w->WaitsLong());
    const long waiting = allocations::Count();
    Frames(30);
    EXPECT_EQ(allocations::Count() - waiting, 0);
    w->flag = true;
    Frames(1);
    EXPECT_EQ(w->done - before, 161);
}

}  // namespace
