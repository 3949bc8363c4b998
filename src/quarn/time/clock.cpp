#include "quarn/time/clock.h"

#include <chrono>

#include "platform/clock.h"

namespace quarn {

using namespace std::chrono_literals;

std::int64_t getTimeUs() { return getTimeNs() / 1000; }
std::int64_t getTimeNs() { return std::chrono::system_clock::now().time_since_epoch() / 100ns * 100; }

int getTimeOfDay(tagTIME_PAIR_T* pTime) {
    if (!pTime) return -1;
    const std::int64_t now = getTimeUs();
    *pTime = {static_cast<std::int32_t>(now / 1'000'000), static_cast<std::int32_t>(now % 1'000'000)};
    return 0;
}

std::int64_t getSteadyUs() { return getSteadyNs() / 1000; }
std::int64_t getSteadyNs() { return std::chrono::steady_clock::now().time_since_epoch() / 1ns; }

int clockGetTime(int nClockId, tagCLOCK_TIME_T* pTime) {
    if (nClockId != 0) return -1;
    if (!pTime) return -2;
    const std::int64_t now = getSteadyNs();
    *pTime = {now / 1'000'000'000, static_cast<std::int32_t>(now % 1'000'000'000)};
    return 0;
}

std::int64_t getTickCountMs() { return static_cast<std::uint32_t>(platform::timeSinceBoot() / 1ms); }
std::int64_t getProcessSeconds() { return platform::timeSinceProcessStart() / 1s; }

}  // namespace quarn
