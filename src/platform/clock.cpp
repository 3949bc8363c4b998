#include "platform/clock.h"

#include <time.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "platform/file.h"

namespace platform {

using std::chrono::milliseconds;

milliseconds timeSinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return milliseconds(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
}

milliseconds timeSinceProcessStart() {
    // Field 2 is the program's name in brackets, and may hold anything; field 22 is the start in ticks since boot.
    const std::string status = readSystemFile("/proc/self/stat").value_or("");
    std::istringstream fields(status.substr(status.rfind(')') + 1));
    std::string skipped;
    for (int field = 3; field < 22; ++field) fields >> skipped;
    long long startTicks = 0;
    if (!(fields >> startTicks)) return {};
    return timeSinceBoot() - milliseconds(startTicks * 1000 / ::sysconf(_SC_CLK_TCK));
}

std::optional<std::tm> localCalendarTime(std::time_t seconds) {
    std::tm time{};
    return ::localtime_r(&seconds, &time) ? std::optional(time) : std::nullopt;
}

bool setSystemClock(std::chrono::microseconds sinceEpoch) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const timespec time{seconds.count(), std::chrono::nanoseconds(sinceEpoch - seconds).count()};
    return ::clock_settime(CLOCK_REALTIME, &time) == 0;
}

}  // namespace platform
