/*
 * Converts file times and UTC text to local calendar fields, and writes the present time as UTC
 * text. File times and parsed text both end in `storeLocalTime`, which leaves its target as it was
 * when there is no local form of the instant.
 */
#include <algorithm>
#include <chrono>
#include <string_view>

#include "apiwrap/apiwrap.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "quarn/text/codepage.h"
#include "quarn/text/numbers.h"
#include "quarn/time/calendar.h"

namespace ApiWrap {
namespace {

namespace chrono = std::chrono;

void storeLocalTime(const std::timespec& instant, SYSTEMTIME* pLocal) {
    const auto local = platform::localCalendarTime(instant.tv_sec);
    // A null target is allowed, so a caller of `GetFileTimes` can ask for just one of the three
    // times.
    if (!pLocal || !local) return;
    const auto word = [](long long value) { return static_cast<std::uint16_t>(value); };
    *pLocal = {.wYear = word(local->tm_year + 1900),
               .wMonth = word(local->tm_mon + 1),
               .wDayOfWeek = word(local->tm_wday),
               .wDay = word(local->tm_mday),
               .wHour = word(local->tm_hour),
               .wMinute = word(local->tm_min),
               .wSecond = word(local->tm_sec),
               .wMilliseconds = word(instant.tv_nsec / 1'000'000)};
}

}  // namespace

int GetFileTimes(const std::wstring& path, SYSTEMTIME* pCreated, SYSTEMTIME* pAccessed, SYSTEMTIME* pWritten) {
    if (!platform::canRead(path)) return -1;
    const auto times = platform::fileTimes(path);
    if (!times) return -2;
    storeLocalTime(times->created, pCreated);
    storeLocalTime(times->accessed, pAccessed);
    storeLocalTime(times->written, pWritten);
    return 0;
}

int GetUtcTimeString(std::wstring& text) {
    std::tm now{};
    quarn::getUtcDateTime(now);
    text = quarn::string2wstring(quarn::dateTime2String(now));
    return 0;
}

void UtcStringToLocalTime(std::wstring text, SYSTEMTIME* pLocal) {
    const auto field = [&](std::size_t at, std::size_t length) {
        // `substr` throws for a start past the end, hence the `min`: in "2024-03-05 07" the
        // minutes would start at 14, but the text has 13 characters, so the field is empty.
        return static_cast<unsigned>(quarn::toInt(std::wstring_view(text).substr(std::min(at, text.size()), length)));
    };
    const chrono::year_month_day date{chrono::year(static_cast<int>(field(0, 4))), chrono::month(field(5, 2)),
                                      chrono::day(field(8, 2))};
    const unsigned hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    // Month and day have no default: "2024" alone gives month 0, which `ok` refuses. The year 1601
    // is the first that a SYSTEMTIME can hold. A leap second, 60, is refused as well.
    if (!date.ok() || date.year() < chrono::year(1601) || hour > 23 || minute > 59 || second > 59) return;
    // 07:08:09 becomes (7 * 60 + 8) * 60 + 9 = 25689 seconds after midnight UTC.
    const chrono::sys_seconds instant = chrono::sys_days(date) + chrono::seconds((hour * 60 + minute) * 60 + second);
    storeLocalTime({instant.time_since_epoch().count(), 0}, pLocal);
}

}  // namespace ApiWrap
