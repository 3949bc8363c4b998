// Numbers in text. Nothing here depends on the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn {

constexpr bool isDigit(wchar_t unit) { return unit >= '0' && unit <= '9'; }

/// The value of a hexadecimal digit in either case; -1 for any other character.
constexpr int hexDigitValue(char unit) {
    if (isDigit(unit)) return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return -1;
}

constexpr bool isHex(char unit) { return hexDigitValue(unit) >= 0; }

/// Whether the text, up to its first zero byte, is hexadecimal digits and not empty. False for null.
bool isHex(const char* text);
bool isHex(const std::string& text);

/// Whether the text, up to its first zero byte, is digits behind an optional "-" and not empty; a lone "-" counts.
/// False for null.
bool isDecimal(const char* text);
bool isDecimal(const std::string& text);

/// Takes a number off the front of `text` as scanf's "%d" does: white space, an optional sign, digits. One that is
/// too large for an `int` gives the nearest that fits. Without digits there is no result and `text` stays.
std::optional<int> scanInt(std::string_view& text);
std::optional<int> scanInt(std::wstring_view& text);

/// The number that `scanInt` finds, or 0: `atoi` without its overflow.
inline int toInt(std::string_view text) { return scanInt(text).value_or(0); }
inline int toInt(std::wstring_view text) { return scanInt(text).value_or(0); }

}  // namespace quarn
