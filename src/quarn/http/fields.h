// What those who read and write HTTP headers share. Not part of the public interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarn/http/httpheader.h"

namespace quarn::detail {

inline constexpr std::string_view kHeaderEnd = "\r\n\r\n";

inline constexpr int kStatusSwitchingProtocols = 101;
inline constexpr int kStatusOk = 200;
inline constexpr int kStatusPartialContent = 206;
inline constexpr int kStatusRangeNotSatisfiable = 416;

/// Whether `text` holds a CR, LF or NUL, with which it could add lines to a message.
constexpr bool breaksLine(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

/// 0 for a request.
int statusOf(const CHttpHeader& header);

/// Without the blanks at its end; empty when there is no such field.
std::string fieldValue(const CHttpHeader& header, const std::string& name);
/// The values of all fields of that name, each without its outer blanks, joined by commas as one field would hold them;
/// empty when there is no such field.
std::string combinedFieldValue(const CHttpHeader& header, const std::string& name);

/// None unless `text` is decimal digits alone, whose value fits.
std::optional<std::int64_t> parseByteCount(std::string_view text);

/// The 100 of the Content-Range "bytes 100-149/1000"; none when the text does not begin so.
std::optional<std::int64_t> firstByteOf(std::string_view contentRange);

/// None when there is no Content-Length field, when one holds no valid count, or when two differ.
std::optional<std::int64_t> contentLength(const CHttpHeader& header);

}  // namespace quarn::detail
