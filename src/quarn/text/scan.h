// Taking tokens off the front of a text. Not part of the public interface.
#pragma once

#include <algorithm>
#include <string_view>

#include "quarn/text/strings.h"

namespace quarn::detail {

/// As `isspace` in the "C" locale.
constexpr bool isSpace(wchar_t unit) { return unit == ' ' || (unit >= '\t' && unit <= '\r'); }

/// Takes the longest run of characters that `belongs` accepts, which may be empty.
template <class Predicate>
std::string_view takeWhile(std::string_view& text, Predicate belongs) {
    const std::string_view run(text.begin(), std::ranges::find_if_not(text, belongs));
    text.remove_prefix(run.size());
    return run;
}

template <class Predicate>
std::string_view takeUntil(std::string_view& text, Predicate ends) {
    return takeWhile(text, [&](char unit) { return !ends(unit); });
}

/// False when there is none.
inline bool skipSpace(std::string_view& text) { return !takeWhile(text, isSpace).empty(); }

/// Letters match in either case. False, and `text` stays, when it begins otherwise.
inline bool skipPrefix(std::string_view& text, std::string_view prefix) {
    if (!equalsIgnoreCase(text.substr(0, prefix.size()), prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

}  // namespace quarn::detail
