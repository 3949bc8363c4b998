#include "quarn/http/fields.h"

#include <algorithm>
#include <charconv>

#include "quarn/text/numbers.h"
#include "quarn/text/scan.h"
#include "quarn/text/strings.h"

namespace quarn::detail {

int statusOf(const CHttpHeader& header) {
    std::int32_t status = 0;
    header.getStatus(status);
    return status;
}

std::string fieldValue(const CHttpHeader& header, const std::string& name) {
    std::string value;
    header.getHeader(name, value);
    return std::string(trimView(value));
}

std::string combinedFieldValue(const CHttpHeader& header, const std::string& name) {
    std::string combined;
    for (const auto& [fieldName, value] : header.fields()) {
        if (!equalsIgnoreCase(fieldName, name)) continue;
        if (!combined.empty()) combined += ',';
        combined += trimView(value);
    }
    return combined;
}

std::optional<std::int64_t> parseByteCount(std::string_view text) {
    std::int64_t count = 0;
    if (!std::ranges::all_of(text, isDigit)) return std::nullopt;
    if (std::from_chars(text.data(), text.data() + text.size(), count).ec != std::errc()) return std::nullopt;
    return count;
}

std::optional<std::int64_t> firstByteOf(std::string_view contentRange) {
    if (!skipPrefix(contentRange, "bytes")) return std::nullopt;
    // Some servers repeat the request's "bytes=".
    takeWhile(contentRange, [](char unit) { return unit == '=' || isSpace(unit); });
    return parseByteCount(contentRange.substr(0, contentRange.find('-')));
}

std::optional<std::int64_t> contentLength(const CHttpHeader& header) {
    std::optional<std::int64_t> length;
    for (const auto& [name, value] : header.fields()) {
        if (!equalsIgnoreCase(name, "Content-Length")) continue;
        const auto count = parseByteCount(trimView(value));
        // Two lengths leave open where the body ends, and so where the next message would begin.
        if (!count || (length && *length != *count)) return std::nullopt;
        length = count;
    }
    return length;
}

}  // namespace quarn::detail
