// Single readings of the clocks. The epoch is 1970-01-01 00:00:00 UTC.
#pragma once

#include <cstdint>

namespace quarn {

/// An instant since the epoch, up to 2038-01-19 03:14:07 UTC.
struct tagTIME_PAIR_T {
    std::int32_t nSeconds = 0;
    std::int32_t nMicroseconds = 0;
};

struct tagCLOCK_TIME_T {
    std::int64_t nSeconds = 0;
    std::int32_t nNanoseconds = 0;
};

/// The system clock, since the epoch, in steps of 100 ns at best.
std::int64_t getTimeUs();
std::int64_t getTimeNs();
/// Returns 0, or -1 for null.
int getTimeOfDay(tagTIME_PAIR_T* pTime);

/// The monotonic clock.
std::int64_t getSteadyUs();
std::int64_t getSteadyNs();
/// Clock 0, the only one, is the monotonic clock. Returns 0, -1 any other clock, -2 a null `pTime`.
int clockGetTime(int nClockId, tagCLOCK_TIME_T* pTime);

/// Milliseconds since the system started, in 32 bits: they wrap after 49.7 days.
std::int64_t getTickCountMs();
/// Whole seconds since the process started.
std::int64_t getProcessSeconds();

}  // namespace quarn
