/*
 * Gives the game its local calendar time as a tick count. Now() takes the moment from the chosen
 * source, which is the system clock, a frozen value or the run's unscaled time, and adds the
 * offset last, so the offset applies to all three. The Use calls choose the source, and Advance
 * moves the two that are not real. RealUtcSeconds and StopwatchSeconds read system clocks directly
 * and ignore that shared state.
 */
#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/Time.h"

namespace engine {

namespace {
struct ClockState {
    WallClock::Source source = WallClock::Source::Real;
    WallClock::Ticks base = 0;  // Fixed: the moment; RunTime: the start
    double advanced = 0;        // seconds moved by Advance on top of `base` (RunTime)
    int64_t offsetSeconds = 0;
};
ClockState& S() {
    static ClockState s;
    return s;
}

WallClock::Ticks RealLocalTicks() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    const std::time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &tm);
    // tm_gmtoff already holds daylight saving time of that moment.
    const int64_t local = static_cast<int64_t>(ts.tv_sec) + static_cast<int64_t>(tm.tm_gmtoff);
    // Nanoseconds are cut to whole ticks: 250 ns adds 2.
    return WallClock::kUnixEpochTicks + local * WallClock::kTicksPerSecond + ts.tv_nsec / 100;
}

WallClock::Ticks SecondsToTicks(double seconds) {
    return static_cast<WallClock::Ticks>(
        std::llround(seconds * static_cast<double>(WallClock::kTicksPerSecond)));
}
}  // namespace

WallClock::Ticks WallClock::Now() {
    const ClockState& s = S();
    Ticks t = 0;
    switch (s.source) {
        case Source::Real:
            t = RealLocalTicks();
            break;
        case Source::Fixed:
            t = s.base;
            break;
        case Source::RunTime:
            // Both parts are summed in seconds and rounded once. Time already run counts:
            // UseRunTime called 5 seconds into a run reads start plus 5 seconds at once.
            t = s.base + SecondsToTicks(Time::UnscaledTime() + s.advanced);
            break;
    }
    return t + s.offsetSeconds * kTicksPerSecond;
}

void WallClock::UseRealTime() {
    S().source = Source::Real;
}

void WallClock::UseFixedTime(Ticks local) {
    S().source = Source::Fixed;
    S().base = local;
    S().advanced = 0;
}

void WallClock::UseRunTime(Ticks start) {
    S().source = Source::RunTime;
    S().base = start;
    S().advanced = 0;
}

void WallClock::Advance(double seconds) {
    // NaN and infinity have no tick value to round to.
    if (!std::isfinite(seconds)) return;
    ClockState& s = S();
    if (s.source == Source::Fixed)
        s.base += SecondsToTicks(seconds);
    else if (s.source == Source::RunTime)
        s.advanced += seconds;
}

WallClock::Source WallClock::CurrentSource() {
    return S().source;
}

bool WallClock::SetOffsetSeconds(int64_t seconds) {
    // The bound also keeps the multiplication in Now() far inside 64 bits: about 3.2e9 seconds
    // times 1e7 is 3.2e16.
    if (seconds < -kMaxOffsetSeconds || seconds > kMaxOffsetSeconds) return false;
    S().offsetSeconds = seconds;
    return true;
}

int64_t WallClock::OffsetSeconds() {
    return S().offsetSeconds;
}

WallClock::Ticks WallClock::TicksOf(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    // Second 60 is let through, as for a leap second, and counts as second 0 of the next minute.
    // Years start at 1, so a valid result is never negative and -1 stays unambiguous.
    if (year < 1 || !date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 60)
        return -1;
    const int64_t days = sys_days{date}.time_since_epoch().count();
    const int64_t seconds = days * 86'400 + hour * 3600 + minute * 60 + second;
    return kUnixEpochTicks + seconds * kTicksPerSecond;
}

int64_t WallClock::RealUtcSeconds() {
    // The same clock as the local time: std::time reads a coarser one that can lag it by a tick,
    // so a moment read just after Now() could come out a second earlier.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

double WallClock::StopwatchSeconds() {
    using namespace std::chrono;
    // The clock's zero point is arbitrary, so only the difference of two readings means something.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

WallClock::Ticks WallClock::HeadlessStart() {
    return TicksOf(2025, 1, 6, 12, 0, 0);
}

void WallClock::ResetForTests() {
    S() = ClockState{};
}

}  // namespace engine
