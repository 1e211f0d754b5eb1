// The game's clock: ticks of known dates, a fixed clock moved by the test, the offset and its
// bounds, the run-time clock of headless runs, and the real clock's local time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "CoreTestSupport.h"
#include "engine/core/WallClock.h"

namespace {

using engine::WallClock;

class WallClockTest : public coretest::EngineFixture {
  protected:
    void TearDown() override {
        WallClock::ResetForTests();
        coretest::EngineFixture::TearDown();
    }
};

TEST_F(WallClockTest, TicksOfKnownDates) {
    struct Case {
        int y, mo, d, h, mi, s;
        int64_t ticks;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 621355968000000000},
        {2024, 2, 29, 13, 45, 30, 638448111300000000},
        {2025, 1, 6, 12, 0, 0, 638717616000000000},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WallClock::TicksOf(c.y, c.mo, c.d, c.h, c.mi, c.s), c.ticks)
            << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(WallClock::TicksOf(1970, 1, 1), WallClock::kUnixEpochTicks);
    EXPECT_EQ(WallClock::HeadlessStart(), WallClock::TicksOf(2025, 1, 6, 12));
    // Dates the calendar does not have.
    const Case bad[] = {{2023, 2, 29, 0, 0, 0, -1}, {2024, 2, 30, 0, 0, 0, -1}, {2024, 13, 1, 0, 0, 0, -1},
                        {2024, 1, 1, 24, 0, 0, -1}, {0, 1, 1, 0, 0, 0, -1},     {2024, 1, 1, 0, -1, 0, -1}};
    for (const Case& c : bad)
        EXPECT_EQ(WallClock::TicksOf(c.y, c.mo, c.d, c.h, c.mi, c.s), -1) << c.y << "-" << c.mo << "-" << c.d;
}

TEST_F(WallClockTest, AFixedClockMovesOnlyWhenTheTestMovesIt) {
    const int64_t start = WallClock::TicksOf(2024, 12, 31, 23, 59, 0);
    WallClock::UseFixedTime(start);
    EXPECT_EQ(WallClock::CurrentSource(), WallClock::Source::Fixed);
    Frames(30);
    EXPECT_EQ(WallClock::Now(), start);
    WallClock::Advance(90.5);  // over midnight into the new year
    EXPECT_EQ(WallClock::Now(), start + 905'000'000);
    EXPECT_EQ(WallClock::Now() - WallClock::TicksOf(2025, 1, 1), 305'000'000);
    WallClock::Advance(-90.5);
    EXPECT_EQ(WallClock::Now(), start);
}

TEST_F(WallClockTest, TheOffsetShiftsEverySourceWithinAHundredYears) {
    const int64_t start = WallClock::TicksOf(2030, 6, 1);
    WallClock::UseFixedTime(start);
    ASSERT_TRUE(WallClock::SetOffsetSeconds(-86'400));
    EXPECT_EQ(WallClock::Now(), WallClock::TicksOf(2030, 5, 31));
    const int64_t max = WallClock::kMaxOffsetSeconds;
    EXPECT_TRUE(WallClock::SetOffsetSeconds(max));
    EXPECT_TRUE(WallClock::SetOffsetSeconds(-max));
    EXPECT_FALSE(WallClock::SetOffsetSeconds(max + 1));
    EXPECT_FALSE(WallClock::SetOffsetSeconds(-max - 1));
    EXPECT_EQ(WallClock::OffsetSeconds(), -max) << "a refused offset changes nothing";
    EXPECT_EQ(WallClock::Now(), start - max * WallClock::kTicksPerSecond);
}

TEST_F(WallClockTest, TheRunTimeClockFollowsTheRunsOwnTime) {
    const int64_t start = WallClock::HeadlessStart();
    WallClock::UseRunTime(start);
    EXPECT_EQ(WallClock::Now(), start);
    Frames(60);
    const double run = engine::Time::UnscaledTime();
    ASSERT_GT(run, 0);
    EXPECT_EQ(WallClock::Now(), start + static_cast<int64_t>(std::llround(run * 1e7)));
    WallClock::Advance(3600);
    EXPECT_EQ(WallClock::Now(), start + static_cast<int64_t>(std::llround((run + 3600) * 1e7)));
}

// The real clock gives local time: with the zone three hours east of UTC, local minus UTC is 3 h.
TEST_F(WallClockTest, TheRealClockGivesLocalTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "EAST-3", 1);
    tzset();
    WallClock::UseRealTime();
    const int64_t before = WallClock::RealUtcSeconds();
    const int64_t local = WallClock::Now();
    const int64_t after = WallClock::RealUtcSeconds();
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    const int64_t localSeconds = (local - WallClock::kUnixEpochTicks) / WallClock::kTicksPerSecond;
    EXPECT_GE(localSeconds, before + 3 * 3600);
    EXPECT_LE(localSeconds, after + 3 * 3600);
}

}  // namespace
