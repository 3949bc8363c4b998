// Everyday text work. The in-place forms return their buffer, and null for null.
//
// The `std::string` forms marked "through wide text" read ASCII, UTF-8 or GBK (see `toWstring`) and give UTF-8, or
// an empty text when an argument does not convert.
#pragma once

#include <concepts>
#include <list>
#include <string>
#include <string_view>

namespace quarn {

/// Keeps literals away from the in-place forms.
template <class Char>
concept WritableChar = std::same_as<Char, char> || std::same_as<Char, wchar_t>;

/// Only ASCII letters change, whatever the locale.
std::string toLower(std::string text);
std::wstring toLower(std::wstring text);
template <WritableChar Char>
Char* toLower(Char* text);

std::string toUpper(std::string text);
std::wstring toUpper(std::wstring text);
template <WritableChar Char>
Char* toUpper(Char* text);

bool equalsIgnoreCase(std::string_view first, std::string_view second);

/// Takes spaces and tabs off both ends.
std::string trim(const std::string& text);  ///< Through wide text.
std::wstring trim(const std::wstring& text);
template <WritableChar Char>
Char* trim(Char* text);
/// The same on bytes of any encoding.
std::string_view trimView(std::string_view text);

/// Takes every carriage return and line feed off the end.
std::string trimLineEnd(const std::string& text);
std::wstring trimLineEnd(const std::wstring& text);
template <WritableChar Char>
Char* trimLineEnd(Char* text);

/// Removes every occurrence. Only ASCII characters can be removed.
std::string removeChars(const std::string& text, const std::list<char>& characters);  ///< Through wide text.
std::wstring removeChars(std::wstring text, const std::list<char>& characters);
std::string removeChar(const std::string& text, char character);  ///< Through wide text.
std::wstring removeChar(const std::wstring& text, char character);

/// Replaces all occurrences of `search`, or the first only, from left to right. An empty `search` occurs nowhere.
/// The narrow form goes through wide text.
std::string replaceString(const std::string& text, const std::string& search, const std::string& replacement,
                          bool bAll = true);
std::wstring replaceString(const std::wstring& text, const std::wstring& search, const std::wstring& replacement,
                           bool bAll = true);

}  // namespace quarn
