/*
 * Tests clock readers, calendar conversions and arithmetic, clock setters and the thread starter.
 * A clock reading is checked by placing it between two readings of the same system clock, so no
 * fixed time is needed. The calendar tests work largely from tables and put a case through both
 * the record type and std::tm, whose overloads differ in error codes and in their use of the time
 * zone. The clock setters run in a child process that has given up its rights first.
 */
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <future>
#include <thread>

#include "quarn/time/calendar.h"
#include "quarn/time/clock.h"
#include "quarn/time/thread.h"
#include "support/support.h"

namespace quarn {
namespace {

using namespace support;
using testing::AllOf;
using testing::Ge;
using testing::Le;

std::tm toTm(const tagDATE_TIME_T& time) {
    std::tm result{};
    dateTimeToTm(time, result);
    return result;
}

std::int64_t nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

/// Checks that `reading` lies between two readings of the system's `clock`.
void expectFollows(clockid_t clock, std::int64_t unit, const std::function<std::int64_t()>& reading) {
    // The bounds are truncated by the same unit as the reading, so rounding cannot push it outside
    // them. Storing the value before the clock is read again keeps the upper bound later than the
    // reading.
    const std::int64_t before = nanoseconds(clock) / unit;
    const std::int64_t value = reading();
    EXPECT_THAT(value, AllOf(Ge(before), Le(nanoseconds(clock) / unit)));
}

TEST(Clocks, FollowThoseOfTheSystem) {
    const auto inUs = [](const tagTIME_PAIR_T& pair) { return pair.nSeconds * 1'000'000LL + pair.nMicroseconds; };
    tagTIME_PAIR_T pair;
    tagCLOCK_TIME_T time;
    expectFollows(CLOCK_REALTIME, 1000, getTimeUs);
    expectFollows(CLOCK_REALTIME, 1000, [] { return getEpochNs() / 1000; });
    expectFollows(CLOCK_REALTIME, 1'000'000'000, getEpochSeconds);
    // A failed call becomes -1, which lies below the lower bound and so fails the check.
    expectFollows(CLOCK_REALTIME, 1000, [&] { return getTimeOfDay(&pair) == 0 ? inUs(pair) : -1; });
    expectFollows(CLOCK_REALTIME, 1000, [&] { return getEpochTime(pair), inUs(pair); });
    expectFollows(CLOCK_MONOTONIC, 1000, getSteadyUs);
    expectFollows(CLOCK_MONOTONIC, 1,
                  [&] { return clockGetTime(0, &time), time.nSeconds * 1'000'000'000 + time.nNanoseconds; });
    // The tick count is compared as the low 32 bits of the boot time, with the upper bits taken
    // from the system, because 2^32 ms pass in about 49.7 days.
    expectFollows(CLOCK_BOOTTIME, 1'000'000,
                  [] { return (nanoseconds(CLOCK_BOOTTIME) / 1'000'000 & ~0xFFFFFFFFLL) + getTickCountMs(); });
    EXPECT_THAT(getProcessSeconds(), AllOf(Ge(0), Le(600)));
    EXPECT_EQ(getTimeOfDay(nullptr), -1);
    EXPECT_EQ(clockGetTime(1, &time), -1);
    EXPECT_EQ(clockGetTime(0, nullptr), -2);
}

TEST(Calendar, RefusesDatesThatDoNotExist) {
    tagDATE_TIME_T time;
    // This date was a Thursday, day 4 counted from Sunday as 0. The refused calls below must leave
    // the record as it is, which the last check of the test confirms.
    ASSERT_EQ(makeDateTime(time, 2024, 2, 29, 7, 8, 9, 10), 0);
    EXPECT_EQ(time.nWeekday, 4);
    const struct {
        int year, month, day;
        const char* message;
    } cases[] = {{2021, 2, 29, "Day of month is not valid for year\n"},
                 {2021, 13, 1, "Month number is out of range 1..12\n"},
                 {2021, -1, 1, "Month number is out of range 1..12\n"},
                 {2021, 1, -1, "Day of month value is out of range 1..31\n"},
                 {-2021, 1, 1, "Year is out of valid range: 1400..9999\n"},
                 {1399, 1, 1, "Year is out of valid range: 1400..9999\n"}};
    for (const auto& row : cases) {
        EXPECT_EQ(printedBy([&] { EXPECT_EQ(makeDateTime(time, row.year, row.month, row.day, 0, 0, 0, 0), -127); }),
                  row.message);
        std::tm fields = toTm({row.year, row.month, row.day});
        std::int64_t seconds = 0;
        // The same impossible date gives -127 and a printed reason here, but -1 from the local
        // conversion and from the std::tm maker.
        EXPECT_EQ(printedBy([&] { EXPECT_EQ(utcToEpoch(fields, seconds), -127); }), row.message);
        EXPECT_EQ(localToEpoch(fields, seconds), -1);
        EXPECT_EQ(makeDateTime(fields, row.year, row.month, row.day, 0, 0, 0), -1);
    }
    EXPECT_EQ(makeDateTime(time, 2024, 1, 1, 10, -5, 0, 0), -127);
    EXPECT_EQ(makeDateTime(time, 2024, 1, 1, 10, 5, 0, 1'000'000), -127);
    EXPECT_EQ(dateTime2String(time), "2024-02-29 07:08:09.000010");
}

TEST(Calendar, UsesAll64BitsOfSeconds) {
    const std::pair<std::int64_t, std::string> cases[] = {{0, "1970-01-01 00:00:00"},
                                                          {2147483648, "2038-01-19 03:14:08"},
                                                          {253402300799, "9999-12-31 23:59:59"},
                                                          {-2208988800, "1900-01-01 00:00:00"}};
    for (const auto& [seconds, text] : cases) {
        tagDATE_TIME_T record;
        std::tm fields{};
        // No case expects -1, so a conversion that reports success without writing is noticed.
        std::int64_t fromRecord = -1, fromFields = -1;
        tagTIME_PAIR_T pair;
        EXPECT_EQ(epochToUtc(seconds, record) + epochToUtc(seconds, fields), 0);
        EXPECT_EQ(dateTime2String(record), text + ".000000");
        EXPECT_EQ(dateTime2String(fields), text);
        EXPECT_EQ(utcToEpoch(record, fromRecord) + utcToEpoch(fields, fromFields), 0);
        EXPECT_EQ(fromRecord, seconds);
        EXPECT_EQ(fromFields, seconds);
        // Only 0 fits a signed 32-bit count of seconds; 2147483648 is already 2^31. The pair
        // overload refuses the other cases instead of cutting them off.
        EXPECT_EQ(utcToEpoch(record, pair), seconds == 0 ? 0 : -127);
    }
    tagDATE_TIME_T record;
    for (const std::int64_t seconds : {253402300800, INT64_MAX, INT64_MIN})
        EXPECT_EQ(epochToUtc(seconds, record), -127);
    EXPECT_EQ(seconds2String(5'000'000'000), "5000000000");
    EXPECT_EQ(timePair2String({12, 5}), "12.000005");
}

TEST(Calendar, ThePresentOffsetIsExact) {
    const ScopedVariable zone("TZ", "Asia/Kolkata");
    for (int attempt = 0; attempt < 1000; ++attempt) {
        tagTIME_PAIR_T pair;
        ASSERT_EQ(getUtcOffset(), 19800);
        // Kolkata is 5 h 30 min ahead, or 19800 s, so 05:30:12 local time is second 12 of the
        // epoch. The fourth value is the weekday; 0 is wrong for that Thursday and must not
        // matter.
        ASSERT_EQ(localToEpoch(tagDATE_TIME_T{1970, 1, 1, 0, 5, 30, 12, 5}, pair), 0);
        ASSERT_EQ(timePair2String(pair), "12.000005");
    }
    expectFollows(CLOCK_REALTIME, 1'000'000'000, [] {
        std::tm now{};
        getLocalDateTime(now);
        // timegm() reads the local fields as if they were UTC, which comes out 19800 s too late.
        return timegm(&now) - 19800;
    });
}

TEST(Calendar, ARecordFollowsTheZoneRulesAndATmThePresentOffset) {
    const ScopedVariable zone("TZ", "Europe/Berlin");
    // Both instants below are midnight UTC, so the local hour equals the offset in hours. In
    // winter the July instant therefore reads 02 in the record but 01 in the std::tm.
    const std::string presentHour = getUtcOffset() == 3600 ? "01" : "02";
    for (const auto& [seconds, text] :
         {std::pair(1704067200, "2024-01-01 01"), std::pair(1719792000, "2024-07-01 02")}) {
        tagDATE_TIME_T record;
        std::tm fields{};
        EXPECT_EQ(epochToLocal(tagTIME_PAIR_T{seconds, 7}, record) + epochToLocal(seconds, fields), 0);
        EXPECT_EQ(dateTime2String(record), text + std::string(":00:00.000007"));
        EXPECT_EQ(dateTime2String(fields), std::string(text, 11) + presentHour + ":00:00");
    }
}

TEST(Calendar, Arithmetic) {
    const struct {
        tagDATE_TIME_T from;
        int years, months, days, hours;
        // An empty result means that the sum is refused with -127. Years go first, then months,
        // and the last day of a month stays the last: 2020-02-28 plus a year is 2021-02-28, now a
        // month's end, so another month gives 2021-03-31. The fourth case goes from 03-30 to
        // 02-28, then 03-01, then back an hour to 02-28 23. The 65536 years, and the hours that
        // come to nearly as many, would look valid if the year were cut to 16 bits.
        std::string result;
    } cases[] = {{{2020, 2, 29}, 1, 0, 0, 0, "2021-02-28 00"},
                 {{2021, 2, 28}, 0, 1, 0, 0, "2021-03-31 00"},
                 {{2020, 2, 28}, 1, 1, 0, 0, "2021-03-31 00"},
                 {{2021, 3, 30}, 0, -1, 1, -1, "2021-02-28 23"},
                 {{9999, 12, 31}, 0, 0, 1, 0, ""},
                 {{2020, 1, 1}, 65536, 0, 0, 0, ""},
                 {{2020, 1, 1}, 0, 0, INT_MAX, 0, ""},
                 {{2020, 1, 1}, 0, 0, 0, 574'476'000, ""}};
    for (const auto& row : cases) {
        tagDATE_TIME_T added;
        std::tm subtracted{};
        const int code = row.result.empty() ? -127 : 0;
        EXPECT_EQ(addDateTime(row.from, row.years, row.months, row.days, row.hours, 2, 3, added), code);
        // Subtracting the negated amounts has to give what adding them gave, refusals included.
        EXPECT_EQ(subDateTime(toTm(row.from), -row.years, -row.months, -row.days, -row.hours, -2, -3, subtracted),
                  code);
        if (code < 0) continue;
        EXPECT_EQ(dateTime2String(added), row.result + ":02:03.000000");
        EXPECT_EQ(dateTime2String(subtracted), row.result + ":02:03");
    }
    std::int64_t seconds = 0;
    // The first time is taken from the second: 0.9 s - 2 s = -1.1 s, cut towards zero to -1.
    // Dropping the microseconds beforehand would give -2.
    EXPECT_EQ(diffDateTime({2024, 1, 1, 0, 0, 0, 2, 0}, tagDATE_TIME_T{2024, 1, 1, 0, 0, 0, 0, 900000}, seconds), 0);
    EXPECT_EQ(seconds, -1);
    EXPECT_EQ(diffDateTime(toTm({1900, 1, 1}), toTm({2000, 1, 1}), seconds), 0);
    EXPECT_EQ(seconds, 3155673600);
}

TEST(Calendar, NthWeekday) {
    std::tm day{};
    EXPECT_EQ(nthWeekdayOfMonth(2024, 3, 0, 5, day), 0);
    EXPECT_EQ(day.tm_mday, 1);
    EXPECT_EQ(nthWeekdayOfMonth(2024, 3, 4, 0, day), 0);
    EXPECT_EQ(dateTime2String(day), "2024-03-31 00:00:00");
    // The week counts from 0, so 4 asks for a fifth Monday, and March 2024 has only four.
    EXPECT_EQ(nthWeekdayOfMonth(2024, 3, 4, 1, day), -2);
    EXPECT_EQ(nthWeekdayOfMonth(1969, 3, 0, 0, day), -1);
    EXPECT_EQ(nthWeekdayOfMonth(10000, 3, 0, 0, day), -1);
}

[[noreturn]] void callTheClockSettersWithoutAnyRight() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the capability interface takes two 32-bit halves, hence two elements. All zeros
    // give up every capability, so the setters below cannot move the real clock even when the
    // tests run as root.
    __user_cap_data_struct none[2]{};
    if (syscall(SYS_capset, &header, none) != 0) _exit(1);

    tagDATE_TIME_T now;
    getUtcDateTime(now);
    const tagDATE_TIME_T impossible{2021, 2, 29};
    // A braced list is evaluated from left to right, so the printed codes keep this order. The
    // first four times are sound and fail for want of the right; the other four are refused for
    // their values or dates.
    for (const int result : {setSystemClock(getEpochSeconds()), setUtcTime(now), setUtcTime(toTm(now)),
                             setLocalTime(now), setSystemClock(INT64_MAX), setSystemClock(-11'644'473'601),
                             setUtcTime(impossible), setLocalTime(toTm(impossible))}) {
        std::fprintf(stderr, "%d ", result);
    }
    _exit(0);
}

TEST(ClockSettersDeathTest, AreRefusedWithoutTheRight) {
    // GoogleTest runs suites whose names end in DeathTest first, before other tests can have
    // started threads.
    EXPECT_EXIT(callTheClockSettersWithoutAnyRight(), testing::ExitedWithCode(0), "^-2 -2 -2 -2 -1 -1 -127 -2 $");
}

TEST(Thread, RunsItsEntryElsewhere) {
    // Static, so that a lambda without captures can name its type and so that it outlives the
    // test: the new thread may still be inside set_value() when get() returns.
    static std::promise<std::thread::id> ran;
    const ThreadEntry entry = [](void* promise) {
        static_cast<decltype(ran)*>(promise)->set_value(std::this_thread::get_id());
        return 0UL;
    };
    ASSERT_EQ(startThread(entry, &ran), 0);
    EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
    EXPECT_EQ(startThread(nullptr, nullptr), -1);
}

}  // namespace
}  // namespace quarn
