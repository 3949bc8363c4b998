#include "quarn/time/calendar.h"

#include <algorithm>
#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/numeric/conversion/cast.hpp>
#include <chrono>
#include <stdexcept>

#include "platform/clock.h"
#include "quarn/text/format.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

namespace gregorian = boost::gregorian;
namespace posix = boost::posix_time;
using posix::ptime;

constexpr int kDateError = -127;
constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kCalendarYears = 10'000 - 1400;
constexpr std::int64_t kCalendarSeconds = kCalendarYears * 366 * kSecondsPerDay;

/// A system time counts steps of 100 ns from the year 1601 in 63 bits.
constexpr std::int64_t kFirstSystemSecond = -11'644'473'600;
constexpr std::int64_t kLastSystemSecond = INT64_MAX / 10'000'000 + kFirstSystemSecond;

/// Runs `steps` and turns an error of the date library into its message and code.
int guarded(auto steps) {
    try {
        steps();
        return 0;
    } catch (const std::exception& error) {
        print("%s\n", error.what());
        return kDateError;
    }
}

// The date library wraps round when it is taken far beyond its calendar, so it never gets there.

std::int64_t atMost(std::int64_t amount, std::int64_t limit) {
    if (amount < -limit || amount > limit) throw gregorian::bad_year();
    return amount;
}

ptime inCalendar(ptime time) {
    if (time < ptime(posix::min_date_time) || time > ptime(posix::max_date_time)) throw gregorian::bad_year();
    return time;
}

ptime epoch() { return ptime(gregorian::date(1970, 1, 1)); }
ptime utcNow() { return posix::microsec_clock::universal_time(); }
ptime byZoneRules(ptime utc) { return boost::date_time::c_local_adjustor<ptime>::utc_to_local(inCalendar(utc)); }
posix::seconds presentOffset() { return posix::seconds(getUtcOffset()); }

// Every way to give an instant has a `read` and a `write`.

ptime read(const tagDATE_TIME_T& time) {
    // The date library would take a minus sign for one more separator, and so month -1 for January; of a fraction it
    // would keep the first six digits.
    if (time.nYear < 0) throw gregorian::bad_year();
    if (time.nMonth < 0) throw gregorian::bad_month();
    if (time.nDay < 0) throw gregorian::bad_day_of_month();
    if (std::min({time.nMinute, time.nSecond, time.nMicrosecond}) < 0 || time.nMicrosecond >= kUsPerSecond) {
        throw std::out_of_range("Time of day is out of valid range");
    }
    return inCalendar(posix::time_from_string(dateTime2String(time)));
}

ptime read(const std::tm& time) {
    tagDATE_TIME_T record;
    tmToDateTime(time, record);
    return read(record);
}

ptime read(std::int64_t seconds) { return epoch() + posix::seconds(atMost(seconds, kCalendarSeconds)); }
ptime read(const tagTIME_PAIR_T& time) {
    return read(time.nSeconds) + posix::microseconds(std::max(time.nMicroseconds, 0));
}

/// The conversions to the epoch take the fields of a `tm` as numbers, where `read` goes through their text.
ptime readFields(const std::tm& time) {
    atMost(time.tm_year, kCalendarYears);
    if (time.tm_mon < 0 || time.tm_mon > 11) throw gregorian::bad_month();
    if (time.tm_mday < 1 || time.tm_mday > 31) throw gregorian::bad_day_of_month();
    return inCalendar(posix::ptime_from_tm(time));
}

void write(ptime time, tagDATE_TIME_T& result) {
    const gregorian::date date = inCalendar(time).date();
    const posix::time_duration clock = time.time_of_day();
    result = {.nYear = date.year(),
              .nMonth = date.month(),
              .nDay = date.day(),
              .nWeekday = date.day_of_week(),
              .nHour = static_cast<std::int32_t>(clock.hours()),
              .nMinute = static_cast<std::int32_t>(clock.minutes()),
              .nSecond = static_cast<std::int32_t>(clock.seconds()),
              .nMicrosecond = static_cast<std::int32_t>(clock.fractional_seconds())};
}

void write(ptime time, std::tm& result) { result = posix::to_tm(inCalendar(time)); }
void write(ptime time, std::int64_t& seconds) { seconds = (time - epoch()).total_seconds(); }

void write(ptime time, tagTIME_PAIR_T& result) {
    const std::int64_t us = (time - epoch()).total_microseconds();
    result = {boost::numeric_cast<std::int32_t>(us / kUsPerSecond), static_cast<std::int32_t>(us % kUsPerSecond)};
}

int writeNow(ptime now, auto& result) {
    write(now, result);
    return 0;
}

int convert(const auto& time, auto& result) {
    return guarded([&] { write(read(time), result); });
}

int toEpoch(const tagDATE_TIME_T& time, bool local, auto& result) {
    return guarded([&] { write(local ? read(time) - presentOffset() : read(time), result); });
}

int toEpoch(const std::tm& time, bool local, auto& result) {
    return guarded([&] { write(local ? readFields(time) - presentOffset() : readFields(time), result); });
}

int toLocal(const auto& instant, tagDATE_TIME_T& result) {
    return guarded([&] { write(byZoneRules(read(instant)), result); });
}

int toLocal(const auto& instant, std::tm& result) {
    return guarded([&] { write(read(instant) + presentOffset(), result); });
}

struct Amounts {
    std::int64_t years, months, days, hours, minutes, seconds;
};

template <class Time>
int shift(const Time& time, int sign, const Amounts& by, Time& result) {
    return guarded([&] {
        ptime moved = read(time);
        for (const std::int64_t months : {by.years * 12, by.months}) {
            moved += gregorian::months(static_cast<int>(atMost(sign * months, kCalendarYears * 12)));
        }
        const std::int64_t seconds = by.days * kSecondsPerDay + by.hours * 3600 + by.minutes * 60 + by.seconds;
        write(moved + posix::seconds(atMost(sign * seconds, kCalendarSeconds)), result);
    });
}

template <class Time>
int difference(const Time& first, const Time& second, std::int64_t& seconds) {
    return guarded([&] {
        const ptime from = read(first);
        seconds = (read(second) - from).total_seconds();
    });
}

int setClock(std::int64_t seconds, std::int32_t microseconds) {
    if (seconds < kFirstSystemSecond || seconds > kLastSystemSecond) return -1;
    return platform::setSystemClock(std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds)) ? 0 : -2;
}

int setClockTo(const auto& time, bool local) {
    tagTIME_PAIR_T instant;
    const int result = toEpoch(time, local, instant);
    return result < 0 ? result : setSystemClock(instant);
}

}  // namespace

int getLocalDateTime(tagDATE_TIME_T& now) { return writeNow(byZoneRules(utcNow()), now); }
int getLocalDateTime(std::tm& now) { return writeNow(byZoneRules(utcNow()), now); }
int getUtcDateTime(tagDATE_TIME_T& now) { return writeNow(utcNow(), now); }
int getUtcDateTime(std::tm& now) { return writeNow(utcNow(), now); }

int getEpochTime(tagTIME_PAIR_T& now) {
    return guarded([&, time = utcNow()] { write(time, now); });
}

std::int64_t getEpochSeconds() { return getEpochUs() / kUsPerSecond; }
std::int64_t getEpochUs() { return (utcNow() - epoch()).total_microseconds(); }
std::int64_t getEpochNs() { return getEpochUs() * 1000; }

std::int64_t getUtcOffset() {
    // One reading serves both sides: two would differ by the time between them.
    const ptime now = utcNow();
    return (byZoneRules(now) - now).total_seconds();
}

int makeDateTime(tagDATE_TIME_T& result, int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                 int nMicrosecond) {
    return convert(tagDATE_TIME_T{nYear, nMonth, nDay, 0, nHour, nMinute, nSecond, nMicrosecond}, result);
}

int makeDateTime(std::tm& result, int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
    tagDATE_TIME_T time;
    if (makeDateTime(time, nYear, nMonth, nDay, nHour, nMinute, nSecond, 0) < 0) return -1;
    return dateTimeToTm(time, result);
}

int dateTimeToTm(const tagDATE_TIME_T& time, std::tm& result) {
    result.tm_year = static_cast<int>(time.nYear - 1900LL);
    result.tm_mon = static_cast<int>(time.nMonth - 1LL);
    result.tm_mday = time.nDay;
    result.tm_wday = time.nWeekday;
    result.tm_hour = time.nHour;
    result.tm_min = time.nMinute;
    result.tm_sec = time.nSecond;
    return 0;
}

int tmToDateTime(const std::tm& time, tagDATE_TIME_T& result) {
    result = {.nYear = static_cast<std::int32_t>(time.tm_year + 1900LL),
              .nMonth = static_cast<std::int32_t>(time.tm_mon + 1LL),
              .nDay = time.tm_mday,
              .nWeekday = time.tm_wday,
              .nHour = time.tm_hour,
              .nMinute = time.tm_min,
              .nSecond = time.tm_sec};
    return 0;
}

int localToEpoch(const tagDATE_TIME_T& time, tagTIME_PAIR_T& result) { return toEpoch(time, true, result); }
int localToEpoch(const std::tm& time, tagTIME_PAIR_T& result) { return toEpoch(time, true, result); }
int localToEpoch(const tagDATE_TIME_T& time, std::int64_t& seconds) {
    return toEpoch(time, true, seconds) < 0 ? -1 : 0;
}
int localToEpoch(const std::tm& time, std::int64_t& seconds) { return toEpoch(time, true, seconds) < 0 ? -1 : 0; }

int utcToEpoch(const tagDATE_TIME_T& time, tagTIME_PAIR_T& result) { return toEpoch(time, false, result); }
int utcToEpoch(const std::tm& time, tagTIME_PAIR_T& result) { return toEpoch(time, false, result); }
int utcToEpoch(const tagDATE_TIME_T& time, std::int64_t& seconds) { return toEpoch(time, false, seconds); }
int utcToEpoch(const std::tm& time, std::int64_t& seconds) { return toEpoch(time, false, seconds); }

int epochToLocal(const tagTIME_PAIR_T& instant, tagDATE_TIME_T& result) { return toLocal(instant, result); }
int epochToLocal(std::int64_t seconds, tagDATE_TIME_T& result) { return toLocal(seconds, result); }
int epochToLocal(const tagTIME_PAIR_T& instant, std::tm& result) { return toLocal(instant, result); }
int epochToLocal(std::int64_t seconds, std::tm& result) { return toLocal(seconds, result); }

int epochToUtc(const tagTIME_PAIR_T& instant, tagDATE_TIME_T& result) { return convert(instant, result); }
int epochToUtc(std::int64_t seconds, tagDATE_TIME_T& result) { return convert(seconds, result); }
int epochToUtc(const tagTIME_PAIR_T& instant, std::tm& result) { return convert(instant, result); }
int epochToUtc(std::int64_t seconds, std::tm& result) { return convert(seconds, result); }

int addDateTime(const tagDATE_TIME_T& time, int nYears, int nMonths, int nDays, int nHours, int nMinutes, int nSeconds,
                tagDATE_TIME_T& result) {
    return shift(time, +1, {nYears, nMonths, nDays, nHours, nMinutes, nSeconds}, result);
}

int addDateTime(const std::tm& time, int nYears, int nMonths, int nDays, int nHours, int nMinutes, int nSeconds,
                std::tm& result) {
    return shift(time, +1, {nYears, nMonths, nDays, nHours, nMinutes, nSeconds}, result);
}

int subDateTime(const tagDATE_TIME_T& time, int nYears, int nMonths, int nDays, int nHours, int nMinutes, int nSeconds,
                tagDATE_TIME_T& result) {
    return shift(time, -1, {nYears, nMonths, nDays, nHours, nMinutes, nSeconds}, result);
}

int subDateTime(const std::tm& time, int nYears, int nMonths, int nDays, int nHours, int nMinutes, int nSeconds,
                std::tm& result) {
    return shift(time, -1, {nYears, nMonths, nDays, nHours, nMinutes, nSeconds}, result);
}

int diffDateTime(const tagDATE_TIME_T& first, const tagDATE_TIME_T& second, std::int64_t& seconds) {
    return difference(first, second, seconds);
}

int diffDateTime(const std::tm& first, const std::tm& second, std::int64_t& seconds) {
    return difference(first, second, seconds);
}

int nthWeekdayOfMonth(int nYear, int nMonth, int n, int nWeekday, std::tm& result) {
    if (nYear < 1970 || nYear > 9999 || nMonth < 1 || nMonth > 12) return -1;
    if (n < 0 || n > 4 || nWeekday < 0 || nWeekday > 6) return -1;
    const gregorian::date first(nYear, nMonth, 1);
    const int day = 1 + (nWeekday - first.day_of_week() + 7) % 7 + 7 * n;
    if (day > first.end_of_month().day()) return -2;
    result = {};
    return dateTimeToTm({.nYear = nYear, .nMonth = nMonth, .nDay = day}, result);
}

std::string dateTime2String(const tagDATE_TIME_T& time) {
    return format("%04d-%02d-%02d %02d:%02d:%02d.%06d", time.nYear, time.nMonth, time.nDay, time.nHour, time.nMinute,
                  time.nSecond, time.nMicrosecond);
}

std::string dateTime2String(const std::tm& time) {
    return format("%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900LL, time.tm_mon + 1LL, time.tm_mday, time.tm_hour,
                  time.tm_min, time.tm_sec);
}

std::string timePair2String(const tagTIME_PAIR_T& time) {
    return format("%ld.%06ld", time.nSeconds, time.nMicroseconds);
}
std::string seconds2String(std::int64_t seconds) { return std::to_string(seconds); }

int setSystemClock(const tagTIME_PAIR_T& instant) { return setClock(instant.nSeconds, instant.nMicroseconds); }
int setSystemClock(std::int64_t seconds) { return setClock(seconds, 0); }
int setUtcTime(const tagDATE_TIME_T& time) { return setClockTo(time, false); }
int setUtcTime(const std::tm& time) { return setClockTo(time, false); }
int setLocalTime(const tagDATE_TIME_T& time) { return setClockTo(time, true); }

int setLocalTime(const std::tm& time) {
    tagDATE_TIME_T record;
    tmToDateTime(time, record);
    return setLocalTime(record) < 0 ? -2 : 0;
}

}  // namespace quarn
