// What std::chrono's system and steady clocks do not offer.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>

namespace platform {

/// Includes the time that the machine slept.
std::chrono::milliseconds timeSinceBoot();
/// Time that has passed, not processor time.
std::chrono::milliseconds timeSinceProcessStart();

/// The date and time in the process's time zone, `seconds` after the epoch.
std::optional<std::tm> localCalendarTime(std::time_t seconds);

/// False when the system refuses.
bool setSystemClock(std::chrono::microseconds sinceEpoch);

}  // namespace platform
