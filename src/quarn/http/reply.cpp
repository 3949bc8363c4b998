#include "quarn/http/reply.h"

#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "quarn/http/fields.h"
#include "quarn/http/url.h"
#include "quarn/text/print.h"
#include "quarn/text/scan.h"
#include "quarn/time/calendar.h"

namespace quarn {
namespace {

// strftime would take these from the host's locale.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::pair<int, const char*> kStatusWords[] = {
    {200, "ok"}, {206, "partial"}, {304, "not modified"}, {400, "bad request"}, {404, "not found"},
};

/// The text of `ctime`, which is not safe to call from two threads.
std::string localTimeLine(std::int64_t seconds) {
    const std::tm time = platform::localCalendarTime(seconds).value_or(std::tm{});
    return format("%s %s %2d %02d:%02d:%02d %d\n", kWeekdays[time.tm_wday], kMonths[time.tm_mon], time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec, time.tm_year + 1900);
}

/// The readers of these replies get Last-Modified in local time and with a bare line feed, so no `CHttpHeader` here.
int writeResponse(int status, HttpContentType type, const std::string& extraLines, const std::string& body) {
    std::string typeText;
    contentTypeText(type, typeText);
    const std::int64_t now = getEpochSeconds();
    print("HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n%sLast-Modified: %sETag: %d-%lld\r\n\r\n",
          status, httpStatusText(status), typeText, body.size(), extraLines, localTimeLine(now), body.size(), now);
    return printText(stdout, body) && std::fflush(stdout) == 0 ? 0 : -1;
}

}  // namespace

std::string httpDate() { return httpDate(getEpochSeconds()); }

std::string httpDate(std::int64_t nSeconds) {
    tagDATE_TIME_T time;
    if (epochToUtc(nSeconds, time) < 0) return {};
    return format("%s, %02d %s %d %02d:%02d:%02d GMT", kWeekdays[time.nWeekday], time.nDay, kMonths[time.nMonth - 1],
                  time.nYear, time.nHour, time.nMinute, time.nSecond);
}

std::string httpStatusText(int nStatus) {
    for (const auto& [status, word] : kStatusWords) {
        if (status == nStatus) return word;
    }
    return "null";
}

int makeETag(int nFirst, std::int64_t nSecond, std::string& sETag) {
    sETag = format("%d-%lld", nFirst, nSecond);
    return 0;
}

int makeFileResponseHeader(int nStatus, const std::string& sContentType, int nFileSize, int nContentLength,
                           std::int64_t nModified, CHttpHeader& header, const HttpFields* pExtraFields) {
    std::string eTag;
    if (makeETag(nFileSize, nModified, eTag) < 0) return -1;
    HttpFields fields = {
        {"Content-Type", sContentType},         {"Content-Length", std::to_string(nContentLength)},
        {"Last-Modified", httpDate(nModified)}, {"ETag", eTag},
        {"Access-Control-Allow-Origin", "*"},
    };
    if (pExtraFields) fields.insert(fields.end(), pExtraFields->begin(), pExtraFields->end());
    for (const auto& [name, value] : fields) {
        if (detail::breaksLine(name) || detail::breaksLine(value)) return -1;
    }

    header.setResponseLine(kHttp11, nStatus, httpStatusText(nStatus));
    for (const auto& [name, value] : fields) header.setHeader(name, value);
    return 0;
}

int fileNameFromDisposition(const CHttpHeader& header, std::string& sFileName) {
    constexpr std::string_view kMarker = "filename=";
    std::string value;
    if (header.getHeader("Content-Disposition", value) < 0) return -1;
    const std::size_t at = value.find(kMarker);
    if (at == std::string::npos) return -2;

    std::string_view rest = std::string_view(value).substr(at + kMarker.size());
    const auto isQuote = [](char unit) { return unit == '"'; };
    detail::takeWhile(rest, isQuote);
    sFileName = detail::takeUntil(rest, isQuote);
    return 0;
}

int writeFileResponse(int nStatus, const std::string& sBody, const std::string& sFileName) {
    if (detail::breaksLine(sFileName) || sFileName.find('"') != std::string::npos) return -1;
    const std::string lines =
        format("Accept-Ranges: bytes\r\nContent-Disposition: attachment;filename=\"%s\"\r\n", sFileName);
    return writeResponse(nStatus, kContentBinary, lines, sBody);
}

int writeTextResponse(int nStatus, const std::string& sBody) { return writeResponse(nStatus, kContentText, {}, sBody); }
int writeXmlResponse(int nStatus, const std::string& sBody) { return writeResponse(nStatus, kContentXml, {}, sBody); }

}  // namespace quarn
