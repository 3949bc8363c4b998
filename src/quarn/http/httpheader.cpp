#include "quarn/http/httpheader.h"

#include <algorithm>

#include "quarn/http/fields.h"
#include "quarn/http/url.h"
#include "quarn/text/numbers.h"
#include "quarn/text/print.h"
#include "quarn/text/scan.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

using detail::isSpace;
using detail::skipPrefix;
using detail::skipSpace;
using detail::takeUntil;
using detail::takeWhile;

// clang-format off
constexpr const char* kHeaderNames[] = {
    "Accept", "Accept-Charset", "Accept-Encoding", "Accept-Language", "Accept-Ranges", "Authorization", "Age", "Allow",
    "Cache-Control", "Connection", "Cookie", "Content-Length", "Content-Type", "Content-Encoding", "Content-Language",
    "Content-Location", "Content-MD5", "Content-Range", "Content-Disposition", "Date", "Expect", "ETag", "Expires",
    "From", "Host", "If-Match", "If-Modified-Since", "If-None-Match", "If-Range", "If-Unmodified-Since",
    "Last-Modified", "Location", "Max-Forwards", "Pragma", "Proxy-Authorization", "Range", "Referer",
    "Proxy-Authenticate", "refresh", "Retry-After", "Server", "Set-Cookie", "TE", "Trailer", "Transfer-Encoding",
    "Upgrade", "User-Agent", "Via", "Vary", "Warning", "WWW-Authenticate",
};
// clang-format on

constexpr std::string_view kMethods[] = {"GET", "POST", "HEAD", "OPTIONS", "PUT", "DELETE", "TRACE", "CONNECT"};

auto sameAs(std::string_view name) {
    return [name](std::string_view other) { return equalsIgnoreCase(name, other); };
}

template <class Fields>
auto findField(Fields& fields, std::string_view name) {
    return std::ranges::find_if(fields, sameAs(name), &HttpFields::value_type::first);
}

bool isSettable(const std::string& text) { return !text.empty() && !detail::breaksLine(text); }
bool isSettable(std::int32_t version) { return version >= 1 && version <= 20; }

/// The next line that is not empty; empty at the end of the text.
std::string_view takeLine(std::string_view& text) {
    const auto isLineEnd = [](char unit) { return unit == '\r' || unit == '\n'; };
    takeWhile(text, isLineEnd);
    return takeUntil(text, isLineEnd);
}

bool readRequestLine(std::string_view line, tagHTTP_HEADER_T& head) {
    const std::string_view method = takeUntil(line, isSpace);
    if (std::ranges::none_of(kMethods, sameAs(method))) return false;
    skipSpace(line);
    const std::string_view target = takeUntil(line, isSpace);
    skipSpace(line);
    if (!skipPrefix(line, "HTTP/1.") || !(line.starts_with('0') || line.starts_with('1'))) return false;

    head.m_sMethod = method;
    head.m_sUrl = target;
    head.m_nVersion = line.starts_with('1') ? kHttp11 : kHttp10;
    return true;
}

bool readStatusLine(std::string_view line, tagHTTP_HEADER_T& head) {
    if (!skipPrefix(line, "HTTP/")) return false;
    const std::string_view version = takeUntil(line, isSpace);
    if (version.size() != 3 || !isDigit(version[0]) || version[1] != '.' || !isDigit(version[2])) return false;
    skipSpace(line);
    const std::string_view status = takeWhile(line, isDigit);
    if (status.empty() || !(line.empty() || skipSpace(line))) return false;

    head.m_bRequest = false;
    head.m_nVersion = (version[0] - '0') * 10 + (version[2] - '0');
    head.m_nStatus = toInt(status);
    head.m_sReason = line;
    return true;
}

bool readField(std::string_view line, tagHTTP_HEADER_T& head) {
    const std::string_view name = takeUntil(line, [](char unit) { return unit == ':' || isSpace(unit); });
    if (name.empty() || !skipPrefix(line, ":")) return false;
    skipSpace(line);
    head.m_lstHeaders.emplace_back(name, line);
    return true;
}

int refuseLine(int code, std::string_view line, const std::string& text) {
    print("invalid param %d: %s\nin header:\n------------------\n%s\n------------------\n", -code, std::string(line),
          text);
    return code;
}

}  // namespace

std::string tagHTTP_HEADER_T::toString() const {
    const std::string version = m_nVersion == kHttp10 ? "HTTP/1.0" : m_nVersion == kHttp11 ? "HTTP/1.1" : "HTTP/2.0";
    std::string text = m_bRequest ? m_sMethod + ' ' + m_sUrl + ' ' + version
                                  : version + ' ' + std::to_string(m_nStatus) + ' ' + m_sReason;
    text += "\r\n";
    for (const auto& [name, value] : m_lstHeaders) text += name + ": " + value + "\r\n";
    return text + "\r\n";
}

int CHttpHeader::clear() {
    m_head = {};
    return 0;
}

int CHttpHeader::setRequestLine(const std::string& sMethod, const std::string& sUrl, std::int32_t nVersion) {
    if (!isSettable(sMethod) || !isSettable(sUrl) || !isSettable(nVersion)) return -1;
    m_head.m_bRequest = true;
    m_head.m_sMethod = sMethod;
    m_head.m_sUrl = sUrl;
    m_head.m_nVersion = nVersion;
    return 0;
}

int CHttpHeader::setResponseLine(std::int32_t nVersion, std::int32_t nStatus, const std::string& sReason) {
    if (!isSettable(nVersion) || !isSettable(sReason)) return -1;
    m_head.m_bRequest = false;
    m_head.m_nVersion = nVersion;
    m_head.m_nStatus = nStatus;
    m_head.m_sReason = sReason;
    return 0;
}

int CHttpHeader::setHeader(const std::string& sName, const std::string& sValue) {
    if (!isSettable(sName) || !isSettable(sValue)) return -1;
    if (const auto field = findField(m_head.m_lstHeaders, sName); field != m_head.m_lstHeaders.end()) {
        field->second = sValue;
    } else {
        m_head.m_lstHeaders.emplace_back(canonicalHeaderName(sName), sValue);
    }
    return 0;
}

int CHttpHeader::getVersion(std::int32_t& nVersion) const {
    nVersion = m_head.m_nVersion;
    return 0;
}

int CHttpHeader::getMethod(std::string& sMethod) const {
    if (!isRequest()) return -1;
    sMethod = m_head.m_sMethod;
    return 0;
}

int CHttpHeader::getUrl(std::string& sUrl) const {
    if (!isRequest()) return -1;
    sUrl = m_head.m_sUrl;
    return 0;
}

int CHttpHeader::getRequestLine(std::string& sMethod, std::string& sUrl, std::int32_t& nVersion) const {
    return getMethod(sMethod) < 0 || getUrl(sUrl) < 0 ? -1 : getVersion(nVersion);
}

int CHttpHeader::getStatus(std::int32_t& nStatus) const {
    if (isRequest()) return -1;
    nStatus = m_head.m_nStatus;
    return 0;
}

int CHttpHeader::getReason(std::string& sReason) const {
    if (isRequest()) return -1;
    sReason = m_head.m_sReason;
    return 0;
}

int CHttpHeader::getResponseLine(std::int32_t& nVersion, std::int32_t& nStatus, std::string& sReason) const {
    return getStatus(nStatus) < 0 || getReason(sReason) < 0 ? -1 : getVersion(nVersion);
}

int CHttpHeader::getHeader(const std::string& sName, std::string& sValue) const {
    if (sName.empty()) return -1;
    const auto field = findField(m_head.m_lstHeaders, sName);
    if (field == m_head.m_lstHeaders.end()) return -127;
    sValue = field->second;
    return 0;
}

int CHttpHeader::removeHeader(const std::string& sName) {
    if (sName.empty()) return -1;
    const auto field = findField(m_head.m_lstHeaders, sName);
    if (field != m_head.m_lstHeaders.end()) m_head.m_lstHeaders.erase(field);
    return 0;
}

std::map<std::string, std::string> CHttpHeader::initHeaderNames() {
    std::map<std::string, std::string> names;
    for (const std::string name : kHeaderNames) names.emplace(toLower(name), name);
    return names;
}

std::string CHttpHeader::canonicalHeaderName(const std::string& sName) {
    const auto known = m_mapHeaderNames.find(toLower(sName));
    return known == m_mapHeaderNames.end() ? sName : known->second;
}

int CHttpHeader::getContentDispositionFilename(std::string& sFileName) const {
    constexpr std::string_view kWord = "filename";
    std::string value;
    if (getHeader("Content-Disposition", value) < 0) return -1;
    for (std::size_t at = value.find(kWord); at != std::string::npos; at = value.find(kWord, at + 1)) {
        std::string_view rest = std::string_view(value).substr(at + kWord.size());
        if (takeWhile(rest, [](char unit) { return unit == '=' || unit == ' ' || unit == '"'; }).empty()) continue;
        sFileName = rest.substr(0, rest.find('"'));
        return 0;
    }
    return -2;
}

int CHttpHeader::parse(const std::string& sText) {
    tagHTTP_HEADER_T head;
    std::string_view rest = sText;
    const std::string_view first = takeLine(rest);
    if (!first.empty() && !readRequestLine(first, head) && !readStatusLine(first, head)) {
        return refuseLine(-2, first, sText);
    }
    if (decodeUrl(head.m_sUrl, head.m_sUrl) < 0) {
        quarn::print("decodeUrl error: %s\n", head.m_sUrl);
        return -1;
    }
    for (std::string_view line = takeLine(rest); !line.empty(); line = takeLine(rest)) {
        if (!readField(line, head)) return refuseLine(-3, line, sText);
    }
    m_head = std::move(head);
    return 0;
}

void CHttpHeader::print() const { quarn::print("<----------\n%s-------->\n", toString()); }

}  // namespace quarn
