#include "quarn/websocket/handshake.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

#include "quarn/digest/sha.h"
#include "quarn/http/fields.h"
#include "quarn/text/base64.h"
#include "quarn/text/bytes.h"
#include "quarn/text/numbers.h"
#include "quarn/text/scan.h"
#include "quarn/text/strings.h"

namespace quarn::detail {
namespace {

constexpr std::string_view kScheme = "ws://";
constexpr int kDefaultPort = 80;
constexpr int kKeySize = 16;
constexpr int kSha1 = 1;
constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string acceptValueFor(const std::string& sKey) {
    std::string digest;
    shaDigest(kSha1, sKey + kAcceptGuid, digest);
    return base64Encode(digest);
}

/// A window size as a reply gives it: 8 to 15 in decimal without a leading zero, quoted or not.
std::optional<int> readWindowBits(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    const std::optional<std::int64_t> nBits = value.starts_with('0') ? std::nullopt : parseByteCount(value);
    if (!nBits || *nBits < 8 || *nBits > 15) return std::nullopt;
    return static_cast<int>(*nBits);
}

constexpr bool isSemicolon(char unit) { return unit == ';'; }
constexpr bool isComma(char unit) { return unit == ','; }
constexpr bool isEquals(char unit) { return unit == '='; }

/// The parameters that RFC 7692 (section 7.1) lets a reply hold, each once. The offer always holds
/// client_max_window_bits, so a reply may hold all four.
enum DeflateParameter : std::uint8_t {
    kServerNoContextTakeover,
    kClientNoContextTakeover,
    kServerMaxWindowBits,
    kClientMaxWindowBits,
    kDeflateParameterCount
};
constexpr std::array<std::string_view, kDeflateParameterCount> kDeflateParameterNames = {
    "server_no_context_takeover", "client_no_context_takeover", "server_max_window_bits", "client_max_window_bits"};

/// Reads what follows the name "permessage-deflate": the parameters, each behind a ';'. Nothing for a parameter that
/// is unknown, given twice, or without the value it must have.
std::optional<DeflateTerms> readDeflateTerms(std::string_view parameters) {
    DeflateTerms terms{.bEnabled = true};
    std::bitset<kDeflateParameterCount> seen;
    while (skipPrefix(parameters, ";")) {
        std::string_view value = takeUntil(parameters, isSemicolon);
        const std::string_view name = trimView(takeUntil(value, isEquals));
        const bool bHasValue = skipPrefix(value, "=");
        const auto* const known = std::ranges::find_if(
            kDeflateParameterNames, [&](std::string_view candidate) { return equalsIgnoreCase(name, candidate); });
        if (known == kDeflateParameterNames.end()) return std::nullopt;
        const auto parameter = static_cast<std::size_t>(known - kDeflateParameterNames.begin());
        if (seen.test(parameter)) return std::nullopt;
        seen.set(parameter);

        if (parameter == kServerNoContextTakeover || parameter == kClientNoContextTakeover) {
            if (bHasValue) return std::nullopt;
            if (parameter == kClientNoContextTakeover) terms.bKeepContext = false;
            continue;
        }
        const std::optional<int> nBits = readWindowBits(trimView(value));
        if (!nBits) return std::nullopt;
        // The inflater reads a window of any size; zlib has no window of 8 bits, but with one of 9 it looks back 250
        // bytes at most.
        if (parameter == kClientMaxWindowBits) terms.nWindowBits = -std::max(*nBits, 9);
    }
    return terms;
}

/// A server may accept only what was offered (RFC 6455, section 9.1), and an offer only once.
std::optional<DeflateTerms> readExtensions(std::string_view extensions, bool bDeflateOffered) {
    DeflateTerms terms;
    do {
        std::string_view extension = trimView(takeUntil(extensions, isComma));
        if (extension.empty()) continue;
        const std::string_view name = trimView(takeUntil(extension, isSemicolon));
        if (name != "permessage-deflate" || !bDeflateOffered || terms.bEnabled) return std::nullopt;
        const std::optional<DeflateTerms> accepted = readDeflateTerms(extension);
        if (!accepted) return std::nullopt;
        terms = *accepted;
    } while (skipPrefix(extensions, ","));
    return terms;
}

}  // namespace

std::optional<WebSocketUrl> parseUrl(std::string_view text) {
    WebSocketUrl url;
    url.nPort = kDefaultPort;
    while (url.sHost.empty()) {
        const std::size_t at = text.find(kScheme);
        if (at == std::string_view::npos) return std::nullopt;
        text.remove_prefix(at + kScheme.size());
        url.sHost = takeUntil(text, [](char unit) { return unit == ':' || unit == '/'; });
    }
    if (text.size() > 1 && text[0] == ':' && isDigit(text[1])) {
        text.remove_prefix(1);
        url.nPort = toInt(takeWhile(text, isDigit));
    }
    url.sPath = text.empty() ? "/" : text;
    return url;
}

std::string makeHandshakeKey() {
    std::string bytes(kKeySize, '\0');
    randomBytes(bytes.data(), kKeySize);
    return base64Encode(bytes);
}

std::optional<CHttpHeader> makeHandshakeRequest(const WebSocketUrl& url, const std::string& sKey, bool bOfferDeflate) {
    const std::string sHostValue = url.nPort == kDefaultPort ? url.sHost : url.sHost + ':' + std::to_string(url.nPort);
    CHttpHeader request;
    if (request.setRequestLine("GET", url.sPath, kHttp11) < 0) return std::nullopt;
    if (request.setHeader("Host", sHostValue) < 0) return std::nullopt;
    request.setHeader("Connection", "Upgrade");
    request.setHeader("Upgrade", "websocket");
    request.setHeader("Sec-WebSocket-Version", "13");
    request.setHeader("Sec-WebSocket-Key", sKey);
    if (bOfferDeflate) request.setHeader("Sec-WebSocket-Extensions", "permessage-deflate; client_max_window_bits");
    return request;
}

CHttpHeader withQueryHidden(const CHttpHeader& request) {
    std::string sMethod;
    std::string sTarget;
    std::int32_t nVersion = 0;
    CHttpHeader shown = request;
    if (request.getRequestLine(sMethod, sTarget, nVersion) == 0) {
        if (const std::size_t at = sTarget.find('?'); at != std::string::npos) {
            shown.setRequestLine(sMethod, sTarget.substr(0, at + 1), nVersion);
        }
    }
    return shown;
}

std::optional<DeflateTerms> readHandshakeReply(const CHttpHeader& reply, const std::string& sKey,
                                               bool bDeflateOffered) {
    if (statusOf(reply) != kStatusSwitchingProtocols) return std::nullopt;
    if (fieldValue(reply, "Sec-WebSocket-Accept") != acceptValueFor(sKey)) return std::nullopt;
    return readExtensions(combinedFieldValue(reply, "Sec-WebSocket-Extensions"), bDeflateOffered);
}

}  // namespace quarn::detail
