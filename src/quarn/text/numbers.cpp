/*
 * Checks and reads numbers by hand, with one template that scans narrow and wide text and moves
 * the caller's view only once a digit is found.
 */
#include "quarn/text/numbers.h"

#include <algorithm>
#include <climits>

#include "quarn/text/scan.h"

namespace quarn {
namespace {

template <class Char>
std::optional<int> takeInt(std::basic_string_view<Char>& text) {
    auto at = std::ranges::find_if_not(text, detail::isSpace);
    const bool negative = at != text.end() && *at == '-';
    if (negative || (at != text.end() && *at == '+')) ++at;
    if (at == text.end() || !isDigit(*at)) return std::nullopt;

    // Clamping at each digit keeps the product far inside `long long`, while the remaining digits
    // are still consumed. "-99999999999" stops at 2147483648 and returns `INT_MIN`.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; at != text.end() && isDigit(*at); ++at) magnitude = std::min(magnitude * 10 + (*at - '0'), limit);
    text.remove_prefix(at - text.begin());
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

bool isHex(const char* text) {
    return text && *text && std::ranges::all_of(std::string_view(text), [](char unit) { return isHex(unit); });
}

bool isHex(const std::string& text) { return isHex(text.c_str()); }

bool isDecimal(const char* text) {
    // The comparison adds 1 to step over a single "-", so "--5" is refused.
    return text && *text && std::ranges::all_of(std::string_view(text + (*text == '-')), isDigit);
}

bool isDecimal(const std::string& text) { return isDecimal(text.c_str()); }

std::optional<int> scanInt(std::string_view& text) { return takeInt(text); }
std::optional<int> scanInt(std::wstring_view& text) { return takeInt(text); }

}  // namespace quarn
