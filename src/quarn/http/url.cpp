#include "quarn/http/url.h"

#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

#include "quarn/text/format.h"
#include "quarn/text/numbers.h"
#include "quarn/text/scan.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

constexpr auto npos = std::string::npos;

constexpr std::pair<std::string_view, int> kDefaultPorts[] = {
    {"http", 80}, {"https", 443}, {"ftp", 21}, {"ssh", 22}, {"telnet", 23}, {"smtp", 25},
};

/// In the order of `HttpContentType`.
constexpr std::string_view kContentTypes[] = {
    "application/x-www-form-urlencoded", "text/xml", "application/json", "text/plain", "application/octet-stream",
};
static_assert(std::size(kContentTypes) == kContentNone);

constexpr bool isAlphanumeric(char unit) {
    return isDigit(unit) || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

constexpr bool isParamChar(char unit) { return isAlphanumeric(unit) || unit == '_' || unit == '.'; }

int defaultPort(std::string_view scheme) {
    for (const auto& [name, port] : kDefaultPorts) {
        if (name == scheme) return port;
    }
    return -1;
}

/// A delimiter that stands first in a URL delimits nothing.
std::size_t findDelimiter(const std::string& url, std::string_view delimiter, std::size_t from) {
    const std::size_t at = url.find(delimiter, from);
    return at == 0 ? npos : at;
}

struct FoundParams {
    UrlParams params;
    bool nameRepeated = false;
};

FoundParams findParams(std::string_view text) {
    FoundParams found;
    while (!text.empty()) {
        detail::takeUntil(text, isParamChar);
        const std::string_view name = detail::takeWhile(text, isParamChar);
        detail::skipSpace(text);
        if (!detail::skipPrefix(text, "=")) continue;
        detail::skipSpace(text);
        const std::string_view value = detail::takeWhile(text, isParamChar);
        if (!value.empty() && !found.params.emplace(name, value).second) found.nameRepeated = true;
    }
    return found;
}

}  // namespace

int parseHttpUrl(const std::string& url, tagHTTP_URL_T& parts) {
    tagHTTP_URL_T found;
    found.sUrl = url;

    std::size_t authority = 0;
    if (const std::size_t separator = findDelimiter(url, "://", 0); separator != npos) {
        found.sScheme = toLower(url.substr(0, separator));
        authority = separator + 3;
    }

    const std::size_t question = findDelimiter(url, "?", authority);
    found.sUrlNoQuery = url.substr(0, question);
    if (question != npos) found.sQuery = url.substr(question + 1);
    if (parseUrlParams(found.sQuery, found.mapParams) < 0) return -3;

    const std::size_t slash = findDelimiter(found.sUrlNoQuery, "/", authority);
    found.sHostPort = found.sUrlNoQuery.substr(0, slash).substr(authority);
    if (slash != npos) {
        found.sPath = url.substr(slash);
    } else {
        found.sPath = found.sQuery.empty() ? "/" : "/?" + found.sQuery;
    }

    const std::size_t colon = found.sHostPort.find(':');
    found.sHost = found.sHostPort.substr(0, colon);
    found.nPort = defaultPort(found.sScheme);
    if (colon != npos) {
        const std::string port = found.sHostPort.substr(colon + 1);
        if (!isDecimal(port)) return -4;
        found.nPort = toInt(port);
    }
    parts = std::move(found);
    return 0;
}

int parseUrlParams(const std::string& text, UrlParams& params) {
    FoundParams found = findParams(text);
    if (found.nameRepeated) return -1;
    params = std::move(found.params);
    return 0;
}

int parseHttpUrlParams(const std::string& text, UrlParams& params) {
    params = findParams(text).params;
    return 0;
}

int joinUrlParams(const UrlParams& params, std::string& text) {
    std::string joined;
    for (const auto& [name, value] : params) joined += (joined.empty() ? "" : "&") + name + '=' + value;
    text = std::move(joined);
    return 0;
}

int decodeUrl(const std::string& in, std::string& out) {
    std::string decoded;
    for (std::size_t at = 0; at < in.size(); ++at) {
        if (in[at] == '%') {
            decoded += static_cast<char>(std::strtoul(in.substr(at + 1, 2).c_str(), nullptr, 16));
            at += 2;
        } else {
            decoded += in[at] == '+' ? ' ' : in[at];
        }
    }
    out = std::move(decoded);
    return 0;
}

int encodeUrl(const std::string& in, bool bComponent, std::string& out) {
    const std::string_view kept = bComponent ? "-_.~" : "-_.~?/!*'();:@&=+$,#";
    std::string encoded;
    for (const char unit : in) {
        if (isAlphanumeric(unit) || kept.find(unit) != npos) {
            encoded += unit;
        } else {
            encoded += format("%%%02hhX", unit);
        }
    }
    out = std::move(encoded);
    return 0;
}

int encodeUrl(const std::string& in, std::string& out) { return encodeUrl(in, false, out); }
int encodeUrlComponent(const std::string& in, std::string& out) { return encodeUrl(in, true, out); }

int contentTypeText(int nCode, std::string& text) {
    if (nCode < 0 || nCode >= kContentNone) return -1;
    text = kContentTypes[nCode];
    return 0;
}

}  // namespace quarn
