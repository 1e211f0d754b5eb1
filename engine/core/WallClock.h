// WallClock: the one reader of calendar time. Everything that asks what day or hour it is (timers
// of the daily reward and the quests, file stamps) asks here, so a test or a designer can fix or
// move the time the whole game sees.
//
// Index
//   Ticks                 local time in 100-nanosecond ticks counted from the start of year 1
//   Now()                 the game's local time: the source below plus the offset
//   UseRealTime()         the system's local time (localtime_r and its tm_gmtoff)
//   UseFixedTime(t)       frozen at t until Advance or another Use* (tests)
//   UseRunTime(t)         t plus the run's unscaled time: headless runs repeat bit for bit
//   Advance(seconds)      moves a fixed or run-time clock forward (or back, when negative)
//   SetOffsetSeconds(s)   shifts whatever the source says; bounded to kMaxOffsetSeconds
//   TicksOf(y, m, d, ...) the ticks of a local date and time (no time zone applied)
//   RealUtcSeconds()      seconds since 1970 in UTC, never fixed or moved (names of files)
//   StopwatchSeconds()    monotonic seconds, never fixed or moved: how long something took
//   HeadlessStart()       the moment headless runs start at unless told otherwise
#pragma once

#include <cstdint>

namespace engine {

class WallClock {
  public:
    using Ticks = int64_t;
    static constexpr Ticks kTicksPerSecond = 10'000'000;
    static constexpr Ticks kTicksPerDay = kTicksPerSecond * 86'400;
    // 1970-01-01 00:00:00 in ticks since 0001-01-01.
    static constexpr Ticks kUnixEpochTicks = 621'355'968'000'000'000;
    // A hundred years of 365.2425 days.
    static constexpr int64_t kMaxOffsetSeconds = 3'155'695'200;

    enum class Source { Real, Fixed, RunTime };

    static Ticks Now();
    static void UseRealTime();
    static void UseFixedTime(Ticks local);
    static void UseRunTime(Ticks start);
    static void Advance(double seconds);
    static Source CurrentSource();

    // False (and nothing changes) outside ±kMaxOffsetSeconds.
    static bool SetOffsetSeconds(int64_t seconds);
    static int64_t OffsetSeconds();

    // Month 1-12, day 1-31. A date the calendar does not have (Feb 30) gives -1.
    static Ticks TicksOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static int64_t RealUtcSeconds();
    static double StopwatchSeconds();

    // Monday 2025-01-06 12:00:00 local time.
    static Ticks HeadlessStart();

    // Real time, no offset (the state at process start).
    static void ResetForTests();
};

}  // namespace engine
