// Dates and times of the years 1400 to 9999, to the microsecond. "Local" is the time zone of the process.
//
// Unless its comment says otherwise, a function returns 0, or -127 for a date that does not exist or an instant that
// does not fit its output. It then prints the reason on standard output and leaves the output alone.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "quarn/time/clock.h"

namespace quarn {

struct tagDATE_TIME_T {
    std::int32_t nYear = 0;
    std::int32_t nMonth = 0;    ///< 1 to 12.
    std::int32_t nDay = 0;      ///< 1 to 31.
    std::int32_t nWeekday = 0;  ///< 0 is Sunday. An output: it is ignored where a record is read as a date.
    std::int32_t nHour = 0;
    std::int32_t nMinute = 0;
    std::int32_t nSecond = 0;
    std::int32_t nMicrosecond = 0;
};

/// The present time. A failure of the system's time conversion is thrown.
int getLocalDateTime(tagDATE_TIME_T& now);
int getLocalDateTime(std::tm& now);
int getUtcDateTime(tagDATE_TIME_T& now);
int getUtcDateTime(std::tm& now);
int getEpochTime(tagTIME_PAIR_T& now);
std::int64_t getEpochSeconds();
std::int64_t getEpochUs();
std::int64_t getEpochNs();
/// Local time minus UTC at present, in seconds.
std::int64_t getUtcOffset();

/// A time of day of 24 hours or more runs on into the next days.
int makeDateTime(tagDATE_TIME_T& result, int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                 int nMicrosecond);
/// Returns 0 or -1.
int makeDateTime(std::tm& result, int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);

/// Field by field, unchecked; `tm_yday` and `tm_isdst` are not touched. Both return 0.
int dateTimeToTm(const tagDATE_TIME_T& time, std::tm& result);
int tmToDateTime(const std::tm& time, tagDATE_TIME_T& result);

/// Uses the present offset from UTC, whatever the date. The forms that give seconds return 0 or -1.
int localToEpoch(const tagDATE_TIME_T& time, tagTIME_PAIR_T& result);
int localToEpoch(const std::tm& time, tagTIME_PAIR_T& result);
int localToEpoch(const tagDATE_TIME_T& time, std::int64_t& seconds);
int localToEpoch(const std::tm& time, std::int64_t& seconds);

int utcToEpoch(const tagDATE_TIME_T& time, tagTIME_PAIR_T& result);
int utcToEpoch(const std::tm& time, tagTIME_PAIR_T& result);
int utcToEpoch(const tagDATE_TIME_T& time, std::int64_t& seconds);
int utcToEpoch(const std::tm& time, std::int64_t& seconds);

/// Uses the offset that the zone has at that instant, which must not lie before the epoch.
int epochToLocal(const tagTIME_PAIR_T& instant, tagDATE_TIME_T& result);
int epochToLocal(std::int64_t seconds, tagDATE_TIME_T& result);
/// Uses the present offset, and so differs from the forms above across a change of daylight-saving time.
int epochToLocal(const tagTIME_PAIR_T& instant, std::tm& result);
int epochToLocal(std::int64_t seconds, std::tm& result);

int epochToUtc(const tagTIME_PAIR_T& instant, tagDATE_TIME_T& result);
int epochToUtc(std::int64_t seconds, tagDATE_TIME_T& result);
int epochToUtc(const tagTIME_PAIR_T& instant, std::tm& result);
int epochToUtc(std::int64_t seconds, std::tm& result);

/// Steps by the amounts in their order. In a step of years or months the last day of a month stays the last, and a
/// day that the new month lacks becomes its last.
int addDateTime(const tagDATE_TIME_T& time, int nYears, int nMonths, int nDays, int nHours, int nMinutes, int nSeconds,
                tagDATE_TIME_T& result);
int addDateTime(const std::tm& time, int nYears, int nMonths, int nDays, int nHours, int nMinutes, int nSeconds,
                std::tm& result);
int subDateTime(const tagDATE_TIME_T& time, int nYears, int nMonths, int nDays, int nHours, int nMinutes, int nSeconds,
                tagDATE_TIME_T& result);
int subDateTime(const std::tm& time, int nYears, int nMonths, int nDays, int nHours, int nMinutes, int nSeconds,
                std::tm& result);

/// `second` minus `first`, cut toward zero.
int diffDateTime(const tagDATE_TIME_T& first, const tagDATE_TIME_T& second, std::int64_t& seconds);
int diffDateTime(const std::tm& first, const std::tm& second, std::int64_t& seconds);

/// The date of a month's first (`n` = 0) to fifth (4) `nWeekday`; the other fields of `result` become 0.
/// Returns 0, -1 an argument out of range (years are 1970 to 9999), -2 the month has no such day.
int nthWeekdayOfMonth(int nYear, int nMonth, int n, int nWeekday, std::tm& result);

std::string dateTime2String(const tagDATE_TIME_T& time);  ///< 2024-03-05 07:08:09.000010
std::string dateTime2String(const std::tm& time);         ///< 2024-03-05 07:08:09
std::string timePair2String(const tagTIME_PAIR_T& time);  ///< 12.000005
std::string seconds2String(std::int64_t seconds);

/// Set the clock of the whole machine. They return 0, -1 the instant is no system time, -2 the system refuses, -127.
int setSystemClock(const tagTIME_PAIR_T& instant);
int setSystemClock(std::int64_t seconds);
int setUtcTime(const tagDATE_TIME_T& time);
int setUtcTime(const std::tm& time);
int setLocalTime(const tagDATE_TIME_T& time);
/// Returns 0 or -2.
int setLocalTime(const std::tm& time);

}  // namespace quarn
