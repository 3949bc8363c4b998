// Wide text is UTF-16, one code unit to a wchar_t. A wchar_t above 0xFFFF, as a literal gives it, is read as the
// character that it stands for.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// False when `text` holds half a surrogate pair or a value that is no character.
bool isWellFormed(std::wstring_view text);

/// What is not well formed becomes U+FFFD.
std::string toUtf8(std::wstring_view text);

/// Every byte that belongs to no well-formed sequence becomes `replacement`.
std::wstring fromUtf8(std::string_view text, wchar_t replacement = 0xFFFD);

/// `text` with every value above 0xFFFF as its surrogate pair.
std::u16string toCodeUnits(std::wstring_view text);

}  // namespace platform
